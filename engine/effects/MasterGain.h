#pragma once

#include "core/StereoFrame.h"

namespace tulvo
{

// The output level: a new "Master" value is reached by a straight 20 ms ramp
// that ends exactly on it, so that turning the knob never clicks.
class MasterGain
{
public:
    static constexpr float kRampMilliseconds = 20.0f;

    MasterGain() noexcept;

    // Raw "Master" value 0..127; the gain is value^2 / 8192 (64 gives 0.5).
    // A change during a ramp starts a new ramp from the gain reached so far.
    void setLevel (int value) noexcept;

    // The render loop calls this every block with the host rate. A ramp under
    // way when the rate changes (as the first block's does, its value having
    // arrived before the rate was known) is stretched to keep its duration.
    // A rate of 0 or less is ignored.
    void setHostRate (int hostRate) noexcept;

    void process (StereoFrame* buffer, int frames) noexcept;

    float gain() const noexcept { return current; }
    float targetGain() const noexcept { return target; }
    int rampFrames() const noexcept { return rampLength; }
    bool isRamping() const noexcept { return framesLeft > 0; }

private:
    static int rampLengthFor (int hostRate) noexcept;

    float current = 1.0f;  // the gain stays 1 until a level first arrives
    float step = 0.0f;
    float target = 1.0f;
    int framesLeft = 0;
    int rampLength;
    int hostRate;
};

} // namespace tulvo
