/*
 * Scales stereo frames in place by a gain that moves in a straight line to each new level and then
 * holds. Setting a level fixes only the target, the step and the frames left; the gain itself
 * advances in the processing loop, so it moves only as audio is rendered.
 */
#include "effects/MasterGain.h"

#include <algorithm>
#include <cstdint>

namespace tulvo
{

namespace
{
constexpr int kDefaultHostRate = 44100;
}

MasterGain::MasterGain() noexcept
    : rampLength (rampLengthFor (kDefaultHostRate)),
      hostRate (kDefaultHostRate)
{
}

int MasterGain::rampLengthFor (int rate) noexcept
{
    const float frames = (float) rate * kRampMilliseconds * 0.001f;
    // At least one frame, because the ramp length is a divisor later: 44100 gives 882 frames,
    // while a rate below 50 would truncate to 0.
    return std::max (1, (int) frames);
}

void MasterGain::setLevel (int value) noexcept
{
    const int v = std::clamp (value, 0, 127);
    target = (float) v * 0.5f * (float) v * (1.0f / 4096.0f);

    if (target == current)
    {
        step = 0.0f;
        framesLeft = 0;
        return;
    }

    framesLeft = rampLength;
    step = (target - current) / (float) rampLength;
}

void MasterGain::setHostRate (int rate) noexcept
{
    if (rate <= 0 || rate == hostRate)
        return;

    const int oldLength = rampLength;
    hostRate = rate;
    rampLength = rampLengthFor (rate);

    if (framesLeft > 0)
    {
        // With 441 of 882 frames left, a change from 44100 to 88200 leaves 882, and the step is
        // recomputed from the gain already reached.
        const std::int64_t stretched = (std::int64_t) framesLeft * rampLength / oldLength;
        framesLeft = (int) std::max<std::int64_t> (1, stretched);
        step = (target - current) / (float) framesLeft;
    }
}

void MasterGain::process (StereoFrame* buffer, int frames) noexcept
{
    int n = 0;

    for (; n < frames && framesLeft > 0; ++n)
    {
        buffer[n].left *= current;
        buffer[n].right *= current;
        current += step;

        // Rounding may carry the sum past the target, or leave it a hair short
        // after the last step: either way the ramp ends on the target itself.
        const bool passed = step > 0.0f ? current > target : current < target;
        if (--framesLeft == 0 || passed)
        {
            current = target;
            step = 0.0f;
            framesLeft = 0;
        }
    }

    const float g = current;
    for (; n < frames; ++n)
    {
        buffer[n].left *= g;
        buffer[n].right *= g;
    }
}

} // namespace tulvo
