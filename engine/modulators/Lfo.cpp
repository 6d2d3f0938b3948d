/*
 * Turns a phase into a control value once per tick: start places the phase and the delay count,
 * tick moves them on, and shapeValue, faded and the smoother make the value from them in that
 * order. The decay is kept apart in decayLevel, so smoothing never sees it. Start must come first,
 * as it also draws the random value that the random shapes hold until the phase wraps.
 */
#include "modulators/Lfo.h"

#include "core/EngineRandom.h"

#include <algorithm>
#include <cmath>

namespace tulvo
{

float lfoFreeRate (float x, float sampleRate) noexcept
{
    const float logLo = std::log (0.1f);
    const float hz = std::exp (logLo + (std::log (50.0f) - logLo) * x * (1.0f / 127.0f));
    // Whole ticks per cycle: at 48 kHz, x = 0 means 0.1 Hz, 10 seconds and about 7500 ticks. No
    // whole tick gives rate 0, a phase that stands still.
    const float ticks = std::trunc (1000.0f / hz * sampleRate * 0.001f / 64.0f);
    return ticks > 0.0f && std::isfinite (ticks) ? 1.0f / ticks : 0.0f;
}

float Lfo::faded (float s) const noexcept
{
    return fadeIn && delayTicks > 0 ? s * ((float) delayCount / (float) delayTicks) : s;
}

void Lfo::start (float rate, std::uint32_t legatoTicks, std::uint32_t globalTicks, EngineRandom& random) noexcept
{
    if (phaseMode == legatoPhase || phaseMode == globalPhase)
    {
        const std::uint32_t k = phaseMode == legatoPhase ? legatoTicks : globalTicks;
        const std::uint32_t delay = (std::uint32_t) std::max (delayTicks, 0);
        // The elapsed ticks fill the delay first and only the rest turn the phase: 100 ticks with
        // a delay of 40 and rate 0.01 start at phase 0.6.
        delayCount = (int) std::min (delay, k);

        // In double precision: after hours of running the tick count is far
        // beyond what a float product can place within a cycle.
        const double running = (double) (k - (std::uint32_t) delayCount) * (double) rate;
        phase = (float) std::fmod (running, 1.0);
        // A double just below 1 can round up to 1.0f, which would break the phase's range; NaN
        // also ends here.
        if (! (phase >= 0.0f && phase < 1.0f))
            phase = 0.0f;
    }
    else
    {
        delayCount = 0;
        phase = 0.0f;
    }

    randomValue = random.bipolar();
    decayLevel = 1.0f;
    value = faded (shapeValue());
}

void Lfo::tick (float rate, EngineRandom& random) noexcept
{
    if (delayCount < delayTicks)
    {
        ++delayCount;
        // Without fade-in the delay freezes phase, decay and value alike.
        if (! fadeIn)
            return;
    }

    phase += rate;
    while (phase >= 1.0f)
    {
        phase -= 1.0f;
        randomValue = random.bipolar();
    }

    if (delayCount >= delayTicks && decayLevel > 0.0f)
        decayLevel = std::max (0.0f, decayLevel - decayRate);

    const float s = faded (shapeValue());
    if (smoothing > 0.0f)
    {
        if (smoothing != cachedSmoothing || rate != cachedRate)
        {
            // The time constant is a share of the cycle, smoothing squared over 4, whatever the
            // rate: smoothing 1 at rate 0.01 gives exp (-0.04), about 0.96. The exponential is
            // recomputed only when either input changes.
            cachedCoefficient = std::exp (-rate / (smoothing * smoothing * 0.25f));
            cachedSmoothing = smoothing;
            cachedRate = rate;
        }
        value = (1.0f - cachedCoefficient) * s + cachedCoefficient * value;
    }
    else
        value = s;
}

float Lfo::shapeValue() const noexcept
{
    const float p = phase;
    const float x = 2.0f * p - 1.0f;
    const float r = randomValue;

    switch (shape)
    {
        case 0:
        {
            // A quarter cycle ahead, so the triangle starts at 0 and rises, reaching 1 at phase
            // 0.25 and -1 at 0.75.
            float t = p + 0.25f;
            if (t > 1.0f)
                t -= 1.0f;
            return t < 0.5f ? 4.0f * t - 1.0f : 4.0f * (1.0f - t) - 1.0f;
        }
        case 1: return std::sin (6.2831853f * p);
        case 2: return x;
        case 3: return p < 0.5f ? -1.0f : 1.0f;
        case 4: return r;
        case 5: return r * std::fabs (r);
        case 6: return r * r;
        case 7: return 2.0f * p * p - 1.0f;
        case 8: return 2.0f * std::sqrt (p) - 1.0f;
        case 9: return 2.0f * x * x - 1.0f;
        case 10: return x * std::fabs (x);
        case 11: return x * (2.0f * std::fabs (x) - 1.0f);
        default: return 0.0f;
    }
}

} // namespace tulvo
