#pragma once

namespace tulvo
{

// A voice value that glides to a new target over a number of control ticks.
struct ParamRamp
{
    float current = 0.0f;
    float target = 0.0f;
    float step = 0.0f;
    int ticksLeft = 0;  // lands exactly on the target however the steps round

    // At a note's start (lane age 0) the value is taken at once; otherwise it
    // glides over `ticks`, always from where it is now.
    void set (float value, bool atStart, int ticks) noexcept
    {
        if (atStart)
        {
            current = target = value;
            step = 0.0f;
            return;
        }

        target = value;
        if (ticks > 0)
        {
            step = (value - current) / (float) ticks;
            ticksLeft = ticks;
        }
        else
        {
            current = value;
            step = 0.0f;
        }
    }

    void advance() noexcept
    {
        if (step == 0.0f)
            return;

        current += step;
        if (--ticksLeft <= 0 || (step > 0.0f && current >= target) || (step < 0.0f && current <= target))
        {
            current = target;
            step = 0.0f;
        }
    }
};

} // namespace tulvo
