#pragma once

// Signals and measurements shared by the voice filter tests. Buffers are
// frames x 4 floats, lane k of frame n at 4n + k, as the engine's.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <random>
#include <vector>

namespace filter_test
{

constexpr int kFrameLanes = 4;
constexpr double kPi = 3.14159265358979323846;

// w = 2 pi f / internal rate, the internal rate being four host rates.
inline double omegaAt (double hz, double hostRate) { return 2.0 * kPi * hz / (4.0 * hostRate); }

struct LaneBuffer
{
    explicit LaneBuffer (int frameCount) : frames (frameCount), data ((std::size_t) (kFrameLanes * frameCount), 0.0f) {}

    float& at (int frame, int lane) { return data[(std::size_t) (kFrameLanes * frame + lane)]; }
    float at (int frame, int lane) const { return data[(std::size_t) (kFrameLanes * frame + lane)]; }
    float* ptr() { return data.data(); }
    float* frame (int n) { return data.data() + kFrameLanes * n; }

    std::vector<float> lane (int k) const
    {
        std::vector<float> out ((std::size_t) frames);
        for (int n = 0; n < frames; ++n)
            out[(std::size_t) n] = at (n, k);
        return out;
    }

    void setLane (int k, const std::vector<float>& v)
    {
        for (int n = 0; n < frames; ++n)
            at (n, k) = v[(std::size_t) n];
    }

    int frames;
    std::vector<float> data;
};

inline std::vector<float> noise (int frames, double amplitude, unsigned seed)
{
    std::mt19937 random (seed);
    std::uniform_real_distribution<double> uniform (-amplitude, amplitude);
    std::vector<float> out ((std::size_t) frames);
    for (float& x : out)
        x = (float) uniform (random);
    return out;
}

inline std::vector<float> sine (int frames, double amplitude, double omega)
{
    std::vector<float> out ((std::size_t) frames);
    for (int n = 0; n < frames; ++n)
        out[(std::size_t) n] = (float) (amplitude * std::sin (omega * n));
    return out;
}

inline std::vector<float> constant (int frames, double value) { return std::vector<float> ((std::size_t) frames, (float) value); }

// Amplitude of the component at omega over samples [from, end), by
// projection on a sine and a cosine; with many cycles in the window the
// leakage of other components is small.
inline double amplitudeAt (const std::vector<float>& y, double omega, std::size_t from)
{
    double c = 0.0, s = 0.0;
    for (std::size_t n = from; n < y.size(); ++n)
    {
        c += y[n] * std::cos (omega * (double) n);
        s += y[n] * std::sin (omega * (double) n);
    }
    return 2.0 * std::hypot (c, s) / (double) (y.size() - from);
}

// A sample that is not finite counts as an infinite peak, so a bound
// catches it too.
inline double peakOf (const std::vector<float>& y, std::size_t from = 0)
{
    double peak = 0.0;
    for (std::size_t n = from; n < y.size(); ++n)
    {
        if (! std::isfinite (y[n]))
            return HUGE_VAL;
        peak = std::max (peak, (double) std::fabs (y[n]));
    }
    return peak;
}

inline double decibels (double ratio) { return 20.0 * std::log10 (ratio); }

} // namespace filter_test
