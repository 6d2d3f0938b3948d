#pragma once

#include "core/EngineConstants.h"

namespace tulvo
{

// Follows a lane signal with a 5 ms one-pole smoother, as a modulation
// source: `value` tracks four times the signal, `absValue` its magnitude.
// One per lane of a group's four voices.
struct alignas (16) Follower
{
    static constexpr float kSmoothingSeconds = 0.005f;

    alignas (16) float value[kLanes] {};
    alignas (16) float absValue[kLanes] {};
    alignas (16) float coefficient[kLanes] {};

    // Voice start: both values to 0, smoothing for the internal rate (a rate
    // that is not positive and finite follows the signal without smoothing).
    void start (int lane, float internalRate) noexcept;

    // `buffer` holds frames x 4 floats, lane k of frame n at 4n + k, 16-byte aligned.
    void process (const float* buffer, int frames) noexcept;
};

} // namespace tulvo
