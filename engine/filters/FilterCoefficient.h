#pragma once

#include "core/EngineConstants.h"

#include <cmath>

namespace tulvo
{

constexpr int kFilterLanes = kLanes;

// The highest angular cutoff, in radians per internal sample, that any voice
// filter is tuned to. The voice clamps its cutoff to 20 kHz, which at a low
// host rate lies near or beyond the internal Nyquist frequency: there the
// "LP303" stage polynomial at 2w turns negative (2w > 4.48) and the ladder
// diverges, and the alternative ladder's tan(w) grows without bound.
// The internal rate is four host rates, so 2 pi x 0.115 holds every cutoff
// below 0.46 x the host rate. At this bound 2w = 1.445, where the stage
// polynomial is still rising and below 0.86, so every one-pole stays a
// smoothing stage; tan(w) = 0.88 stays below 1 + tan(w/2) = 1.38, which keeps
// the alternative "LP303" first stage (integrating with tan(w) but solved
// with tan(w/2)) inside its stable range with a margin. It never lowers a
// 20 kHz cutoff at host rates of 44.1 kHz and above (0.46 x 44100 = 20286).
constexpr float kMaxFilterOmega = 0.72256631f;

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
