#pragma once

// A small radix-2 FFT for measuring rendered audio in tests.

#include <cmath>
#include <complex>
#include <vector>

namespace testing_support
{

// Magnitudes of the first n/2 bins of a Hann-windowed block (n a power of 2).
inline std::vector<double> magnitudeSpectrum (const float* samples, std::size_t n)
{
    std::vector<std::complex<double>> x (n);
    for (std::size_t i = 0; i < n; ++i)
        x[i] = samples[i] * (0.5 - 0.5 * std::cos (2.0 * M_PI * (double) i / (double) n));

    for (std::size_t i = 1, j = 0; i < n; ++i)
    {
        std::size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap (x[i], x[j]);
    }
    for (std::size_t length = 2; length <= n; length <<= 1)
    {
        const std::complex<double> w = std::polar (1.0, -2.0 * M_PI / (double) length);
        for (std::size_t i = 0; i < n; i += length)
        {
            std::complex<double> wk = 1.0;
            for (std::size_t k = 0; k < length / 2; ++k)
            {
                const auto u = x[i + k], v = x[i + k + length / 2] * wk;
                x[i + k] = u + v;
                x[i + k + length / 2] = u - v;
                wk *= w;
            }
        }
    }

    std::vector<double> magnitudes (n / 2);
    for (std::size_t i = 0; i < n / 2; ++i)
        magnitudes[i] = std::abs (x[i]);
    return magnitudes;
}

} // namespace testing_support
