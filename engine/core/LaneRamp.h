#pragma once

#include "core/EngineConstants.h"

namespace tulvo
{

// A value per lane that the voice sets once per control tick and the
// kernels ramp per sample: `value` moves by `step` after every frame.
struct alignas (16) LaneRamp
{
    float value[kLanes] {};
    float step[kLanes] {};

    void set (int lane, float v) noexcept
    {
        value[lane] = v;
        step[lane] = 0.0f;
    }

    // Reach v after one tick of 64 frames from wherever rendering left it.
    void rampTo (int lane, float v) noexcept { step[lane] = (v - value[lane]) * (1.0f / 64.0f); }
};

} // namespace tulvo
