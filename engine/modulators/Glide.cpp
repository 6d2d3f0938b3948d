#include "modulators/Glide.h"

#include <cmath>

namespace tulvo
{

void Glide::start (float newTarget, int ticks) noexcept
{
    target = newTarget;
    if (ticks <= 0)
    {
        current = newTarget;
        step = 0.0f;
        return;
    }

    ticksLeft = ticks;
    const float c = current;
    const float d = newTarget - c;
    const float n = (float) ticks;
    step = d / n;
    const float e = (float) (1.0 / (double) ticks);
    coef99 = 1.0f - std::pow (0.01f, e);

    const float distance = std::fabs (d);
    coef1c = distance > 0.02f ? 1.0f - std::pow (1.0f - (distance - 0.01f) / distance, e) : coef99;
    octStep = ((newTarget > c ? newTarget + 12.0f : newTarget - 12.0f) - c) / n;
}

void Glide::tick (int mode) noexcept
{
    if (step == 0.0f)
        return;

    switch (mode)
    {
        case exponential99:
        case exponentialCent:
        {
            const float coefficient = mode == exponential99 ? coef99 : coef1c;
            // Moving by a share of the distance never steps away from the
            // target, as the weighted sum of both can when it rounds.
            const float before = current;
            current += coefficient * (target - current);

            // In single precision a long approach stalls short of its target
            // once its step rounds to nothing: a glide that no longer moves,
            // or is within a tenth of a cent, has arrived.
            if (current == before || std::fabs (target - current) <= 1e-3f)
                current = target;
            break;
        }
        case linearOctave: current += octStep; break;
        default:
            // Counted back from the target rather than summed, so the glide
            // neither ends early nor falls short.
            --ticksLeft;
            current = ticksLeft > 0 ? target - step * (float) ticksLeft : target;
            break;
    }

    if ((step > 0.0f && ! (target > current)) || (step < 0.0f && target >= current))
    {
        current = target;
        step = 0.0f;
    }
}

float Glide::heardPitch (int mode) const noexcept
{
    return mode == glissando ? std::floor (current + 0.5f) : current;
}

} // namespace tulvo
