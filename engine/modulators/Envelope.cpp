#include "modulators/Envelope.h"

#include <climits>
#include <cmath>

namespace tulvo
{

float expMap (int value, float lo, float hi) noexcept
{
    if (value == 0)
        return 0.0f;

    const float logLo = std::log (lo);
    return std::exp (logLo + (std::log (hi) - logLo) * (float) (value - 1) * 0.007936508f);
}

int millisecondsToTicks (float ms, float sampleRate, float speed) noexcept
{
    const float ticks = std::trunc (ms * sampleRate * 0.001f * speed / 64.0f);

    // Strong negative speed modulation on a long time can exceed any int:
    // such a stage is as slow as an int can count, never instant.
    if (! (ticks > 0.0f))
        return 0;
    if (ticks >= (float) INT_MAX)
        return INT_MAX;
    return (int) ticks;
}

float envelopeShape (float x, int shape) noexcept
{
    switch (shape)
    {
        case 1: return x * x;
        case 2: return (float) std::pow (10.0, (80.0 * (double) x - 80.0) * 0.05);
        case 3: return std::sqrt (x);
        case 4: return std::pow (x, 0.75f);
        case 5: return (1.0f - std::pow (0.01f, x)) * 1.0101f;
        default: return x;
    }
}

// Past the attack: to the decay from full level, or straight to the sustain
// level when there is no decay.
void Envelope::leaveAttack() noexcept
{
    if (decayRate <= 0.0f)
    {
        state = sustain;
        level = sustainLevel;
    }
    else
    {
        state = decay;
        level = 1.0f;
    }
}

void Envelope::start() noexcept
{
    state = attack;
    level = 0.0f;
    if (attackRate == 0.0f)
        leaveAttack();
}

void Envelope::tick() noexcept
{
    switch (state)
    {
        case attack:
            level += attackRate;
            if (level >= 0.999999f)
                leaveAttack();
            break;

        case decay:
            level -= decayRate;
            if (! (level > sustainLevel + 1e-6f))
            {
                state = sustain;
                level = sustainLevel;
            }
            break;

        case release:
            level -= releaseRate;
            if (! (level > 1e-6f))
            {
                state = idle;
                level = 0.0f;
            }
            break;

        default:
            break;
    }
}

void Envelope::beginRelease() noexcept
{
    stateAtRelease = state;
    levelAtRelease = level;
    if (releaseRate > 0.0f)
        state = release;
    else
    {
        state = idle;
        level = 0.0f;
    }
}

void Envelope::setAttackRate (float rate) noexcept
{
    attackRate = rate;
    if (rate == 0.0f && state == attack)
        leaveAttack();
}

void Envelope::setDecayRate (float rate) noexcept
{
    decayRate = rate;
    if (rate == 0.0f && state == decay)
    {
        state = sustain;
        level = sustainLevel;
    }
}

void Envelope::setReleaseRate (float rate) noexcept
{
    releaseRate = rate;
    if (rate == 0.0f && state == release)
    {
        state = idle;
        level = 0.0f;
    }
}

void Envelope::setSustainLevel (float newLevel) noexcept
{
    sustainLevel = newLevel;
    if (state == sustain)
        level = newLevel;
}

float Envelope::output (const int* shapes) const noexcept
{
    const int attackShape = shapes[0], decayShape = shapes[1], releaseShape = shapes[2];

    const auto shapeOfStage = [&] (int s) {
        return s == attack ? attackShape : (s == decay || s == sustain) ? decayShape : releaseShape;
    };

    const int current = shapeOfStage (state);
    const int atRelease = state == release ? shapeOfStage (stateAtRelease) : current;

    // The exp shape keeps a level at or below 0 as it is.
    const auto shaped = [] (float x, int shape) { return shape == 2 && x <= 0.0f ? x : envelopeShape (x, shape); };

    if (current == atRelease)
        return shaped (level, current);

    // Released from another stage: start from the value the envelope had when
    // the key went up, under the shape then in force, and fall along the
    // release shape.
    if (levelAtRelease == 0.0f)
        return 0.0f;
    if (current == 2 && level <= 0.0f)
        return level;
    return envelopeShape (level / levelAtRelease, current) * shaped (levelAtRelease, atRelease);
}

} // namespace tulvo
