#pragma once

#include <cstdint>

namespace tulvo
{

class EngineRandom;

// A low-frequency oscillator of a voice, run once per control tick. Its
// phase restarts with the voice, follows the phrase, or runs from the
// engine's start; a delay holds it (or fades it in), smoothing rounds it and
// an optional decay lets it die away.
struct Lfo
{
    enum PhaseMode
    {
        voicePhase,
        legatoPhase,
        globalPhase
    };

    float value = 0.0f;  // -1..1 before depth and decay
    float phase = 0.0f;  // 0 <= phase < 1
    int phaseMode = voicePhase;
    int delayTicks = 0;
    int delayCount = 0;
    int shape = 0;
    float randomValue = 0.0f;
    float decayLevel = 1.0f;
    float decayRate = 0.0f;
    float smoothing = 0.0f;
    float cachedSmoothing = 0.0f;
    float cachedRate = 0.0f;
    float cachedCoefficient = 0.0f;
    bool fadeIn = false;

    // What the LFO's users take.
    float output() const noexcept { return value * decayLevel; }

    // Ticks since the phrase began and since the engine began let legato and
    // global LFOs join in where they would stand had they been running.
    void start (float rate, std::uint32_t legatoTicks, std::uint32_t globalTicks, EngineRandom& random) noexcept;
    void tick (float rate, EngineRandom& random) noexcept;
    float shapeValue() const noexcept;

private:
    float faded (float s) const noexcept;
};

// Phase increment per tick of a free-running LFO, x 0..127 from 0.1 to 50 Hz,
// a whole number of ticks per cycle.
float lfoFreeRate (float x, float sampleRate) noexcept;

} // namespace tulvo
