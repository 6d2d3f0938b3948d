/*
 * Smooths four lanes of a signal, and of its magnitude, in one pass; start prepares a single
 * lane's coefficient, which process then applies in every block, carrying both smoothed values
 * over from one block to the next.
 */
#include "modulators/Follower.h"

#include <cmath>
#include <emmintrin.h>

namespace tulvo
{

void Follower::start (int lane, float internalRate) noexcept
{
    value[lane] = 0.0f;
    absValue[lane] = 0.0f;
    const float samples = kSmoothingSeconds * internalRate;
    // The share of the old value kept per sample: at 48 kHz, 240 samples give exp (-1 / 240),
    // about 0.9958. With 0, each sample replaces the value outright.
    coefficient[lane] = samples > 0.0f && std::isfinite (samples) ? std::exp (-1.0f / samples) : 0.0f;
}

void Follower::process (const float* buffer, int frames) noexcept
{
    const __m128 a = _mm_load_ps (coefficient);
    const __m128 gain = _mm_sub_ps (_mm_set1_ps (1.0f), a);
    const __m128 valueGain = _mm_mul_ps (_mm_set1_ps (4.0f), gain);
    const __m128 magnitude = _mm_castsi128_ps (_mm_set1_epi32 (0x7FFFFFFF));
    __m128 v = _mm_load_ps (value);
    __m128 m = _mm_load_ps (absValue);

    for (int n = 0; n < frames; ++n)
    {
        const __m128 x = _mm_load_ps (buffer + kLanes * n);
        v = _mm_add_ps (_mm_mul_ps (valueGain, x), _mm_mul_ps (a, v));
        m = _mm_add_ps (_mm_mul_ps (gain, _mm_and_ps (x, magnitude)), _mm_mul_ps (a, m));
    }

    _mm_store_ps (value, v);
    _mm_store_ps (absValue, m);
}

} // namespace tulvo
