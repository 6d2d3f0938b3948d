#pragma once

#include "core/EngineRandom.h"
#include "core/ScratchPool.h"
#include "parameters/ParamBinding.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace DrevSynth
{
class Host;
}

namespace tulvo
{

constexpr int kNumModSlots = 8;
constexpr int kNumModSources = 25;
constexpr int kNumEnvelopeShapes = 12;

// Render statistics, counted only while profiling is on (processor
// time-stamp-counter ticks and sample counts, wrapping).
enum StatisticsEntry
{
    statVoiceGroupTicks,    // rendering voice groups and mixing their lanes
    statGroupSamples,       // internal samples rendered per group, summed
    statVoiceTickTicks,     // running voice control ticks
    statLaneSamples,        // active lanes x internal samples / 4
    statRenderTicks,        // whole render calls
    statHostFrames,         // host frames rendered
    kNumStatistics
};

// The state the engine object and every voice and voice group reach through
// one pointer.
struct SynthGlobals
{
    DrevSynth::Host* host = nullptr;

    // Time in internal samples. Unsigned and wrapping: stamps taken from it
    // are compared by their distance to the clock, never by value.
    std::uint32_t sampleClock = 0;
    std::uint32_t phraseStartClock = 0;  // when a note last started with its layer empty
    int lastNote = -1;

    float sampleRate = 44100.0f;  // internal rate, four times the host's; written by the processor
    float tuning = 440.0f;        // A4 in Hz
    int transpose = 0;
    int unisonCount = 1;          // layers per note, 1..4
    float pitchWheelRangeUp = 0.0f;
    float pitchWheelRangeDown = 0.0f;
    float pitchBend = 0.0f;       // -1..+1, written by the processor
    float pressure = 0.0f;        // 0..1, written by the processor
    float unisonPan[4] {};
    float keyTuning[12] {};       // semitones per pitch class

    std::vector<std::unique_ptr<ParamBinding>> bindings;  // by parameter index
    std::vector<std::unique_ptr<VoiceTick>> voiceTicks;   // in registration order

    int polyMode = 0;     // "Mode" mod 3
    int modeVariant = 0;  // "Mode" / 3
    int velocityCurve = 1;
    bool sustain = false;

    std::atomic<bool> profiling { false };
    std::atomic<bool> voiceStolen { false };
    std::uint8_t controllers[128] {};  // last value of every MIDI controller

    ScratchPool mixPool;   // the render's mix buffer, the distortion and the chorus
    ScratchPool lanePool;  // the voice loop's lane buffer and the combine stages

    std::atomic<std::uint32_t> stats[kNumStatistics] {};

    double tempoUnitsPerSample = 0.0;  // a sixteenth note is 6144 units

    int modMatrix[kNumModSlots][4] {};  // destination, source 1, source 2, amount
    bool modSourceUsed[kNumModSources] {};

    int waveform[3] {};
    int combine = 0;
    int combine2 = 0;
    int oscillatorLeakage = 0;
    int oscillatorDrift = 0;
    int unisonMode = 0;
    float unisonSpread = 0.0f;
    int filterType = 0;
    int filterType2 = 0;
    int filterShape = 0;
    int filterShape2 = 0;
    float filterDriveDb = 0.0f;
    int glideTicks = 0;      // the glide time in control ticks at glideTicksRate
    int portamento = 0;      // "Portamento", kept to recompute glideTicks
    float glideTicksRate = 0.0f;
    int portamentoMode = 0;
    int lfoRates[4] {};  // vibrato, filter, modulation, filter 2
    // Same order. Atomic: the rate parameters' value texts read them on the
    // host's threads while the audio thread sets them.
    std::atomic<int> lfoModes[4] {};
    int envelopeShapes[kNumEnvelopeShapes] {};

    float sixteenthsPerSecond = 0.0f;  // host tempo, written by the processor every block
    float sixteenthsPerSample = 0.0f;
    float samplesPerSixteenth = 0.0f;
    float tickRate = 0.0f;             // control ticks per second

    bool w3Keytrack = false;
    bool enableFilter = false;
    bool enableFilter2 = false;
    bool filterAfterAmp = false;
    bool randomPhase = false;
    bool sevenSaw = false;
    bool dcBlocker = false;
    bool enableLimiter = false;
    bool enableChorus = false;
    bool enableDelay = false;
    bool enableDistortion = false;
    bool filterAlt = false;
    bool filterAlt2 = false;

    EngineRandom random;

    SynthGlobals();

    // The glide time follows the internal rate: set from "Portamento" at the
    // rate of the moment, and counted again whenever the rate changes.
    void setPortamento (int value) noexcept;
    void updateGlideTicks() noexcept;

    SynthGlobals (const SynthGlobals&) = delete;
    SynthGlobals& operator= (const SynthGlobals&) = delete;

    void addStatistic (StatisticsEntry entry, std::uint32_t amount) noexcept
    {
        stats[entry].fetch_add (amount, std::memory_order_relaxed);
    }

    // Distance from a stamp to now, correct across the clock's wrap.
    std::uint32_t samplesSince (std::uint32_t stamp) const noexcept { return sampleClock - stamp; }
};

} // namespace tulvo
