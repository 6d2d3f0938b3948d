#pragma once

#include "core/EngineConstants.h"

#include <cmath>

namespace tulvo
{

constexpr int kFilterLanes = kLanes;

// The highest angular cutoff, in radians per internal sample, that any voice
// filter is tuned to: 0.46 of the internal rate, just below its Nyquist
// frequency, beyond which a cutoff has no meaning left. The
// voice clamps its cutoff to 20 kHz, and the internal rate is four host
// rates, so this bound is reached only at host rates below 10.9 kHz; at every
// common host rate the filters run at the cutoff the voice asks for. Up to
// here the standard stage polynomial stays between 0 and 1.16, so every
// one-pole stays stable, and the phaser's all-pass coefficient stays within
// -1..1. The alternative ladder, and the "LP303" first stages that run an
// octave up, go wrong earlier; they hold their own angles on top of this
// one (AlternativeFilter::kMaxOmega and kMaxLp303Omega,
// LadderFilter::kMaxLp303StageAngle).
constexpr float kMaxFilterOmega = 2.8902652f;  // 2 pi x 0.46

inline float clampFilterOmega (float w) noexcept
{
    if (! (w > 0.0f))  // NaN too
        return 0.0f;
    return w < kMaxFilterOmega ? w : kMaxFilterOmega;
}

inline float clampResonance (float r) noexcept
{
    if (! (r > 0.0f))
        return 0.0f;
    return r < 1.0f ? r : 1.0f;
}

// A ramp that runs on past its tick (a late or missing retune) would leave
// the range a kernel is stable in. A ramp is linear, so holding both ends of
// the coming block inside [low, high] holds every frame of it; a NaN value
// is taken as low and a NaN step as none.
inline void holdRampWithin (float* value, float* step, int frames, float low, float high) noexcept
{
    for (int lane = 0; lane < kFilterLanes; ++lane)
    {
        float v = value[lane];
        if (! (v >= low))
            v = low;
        if (v > high)
            v = high;
        value[lane] = v;

        float s = std::isfinite (step[lane]) ? step[lane] : 0.0f;
        const float end = v + s * (float) frames;
        if (end > high)
            s = (high - v) / (float) frames;
        else if (end < low)
            s = (low - v) / (float) frames;
        step[lane] = s;
    }
}

// One tuned value per lane with its per-frame step: computed once per control
// tick, ramped by the kernels sample by sample.
struct alignas (16) FilterCoefficient
{
    float value[kFilterLanes] {};
    float step[kFilterLanes] {};

    // frames <= 0 takes v at once; otherwise v is reached after that many
    // frames, from wherever rendering has brought the value.
    void tune (int lane, float v, int frames) noexcept
    {
        if (frames <= 0)
        {
            value[lane] = v;
            step[lane] = 0.0f;
        }
        else
            step[lane] = (v - value[lane]) / (float) frames;
    }

    void clear (int lane) noexcept { value[lane] = step[lane] = 0.0f; }

    void holdWithin (int frames, float low, float high) noexcept { holdRampWithin (value, step, frames, low, high); }

    // Moves the ramp on as if a kernel had run, for the kernels that sit a
    // block out: a later switch to them then starts from a current value.
    void skip (int frames) noexcept
    {
        for (int lane = 0; lane < kFilterLanes; ++lane)
            value[lane] += step[lane] * (float) frames;
    }
};

} // namespace tulvo
