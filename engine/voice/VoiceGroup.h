#pragma once

#include "core/LaneRamp.h"
#include "filters/VoiceFilter.h"
#include "modulators/Follower.h"
#include "oscillators/Oscillator.h"

#include <cstdint>

namespace tulvo
{

struct SynthGlobals;

constexpr std::uint32_t kFadeSamples = 512;

// The audio-rate state of four voices, one per SSE lane, in
// structure-of-arrays form; signal buffers are frames x 4 floats, lane k of
// frame n at index 4n + k.
struct alignas (64) VoiceGroup
{
    std::uint32_t laneMask = 0;  // bit k while lane k has a voice
    // Internal samples since each lane's voice started. 64 bits, so an age
    // never wraps however long a note is held.
    std::uint64_t age[kLanes] {};
    std::uint32_t fade[kLanes] {};  // fade-out samples left, 0 when not fading
    SynthGlobals* globals = nullptr;

    OscillatorBank oscillators;
    Follower mixFollower;          // "oscmix" and "abs oscmix"
    Follower oscillator3Follower;  // "osc 3" and "abs osc 3"
    VoiceFilter filter1;
    VoiceFilter filter2;
    LaneRamp ampGain;
    LaneRamp drive1Gain, drive1MakeUp, drive2Gain, drive2MakeUp;

    bool hasLane (int lane) const noexcept { return (laneMask >> lane) & 1u; }

    void startLane (int lane) noexcept;
    void clearLane (int lane) noexcept;

    // Renders n internal samples of all four lanes into `lanes` (n x 4
    // floats), then fades out the lanes that are being killed.
    void render (float* lanes, int n) noexcept;

    //--------------------------------------------------------------------------
    // What a voice's control tick hands its lane: set at the first tick,
    // ramped across every later one.
    void setOscillatorFrequency (int oscillator, int lane, float normalisedFrequency) noexcept;
    void rampOscillatorFrequency (int oscillator, int lane, float normalisedFrequency) noexcept;
    void setPhaseOffset (int lane, float amount) noexcept;
    void rampPhaseOffset (int lane, float amount) noexcept;
    void holdPhaseOffset (int lane) noexcept;  // the combine mode took "Phase" elsewhere
    void primeHistory (int lane) noexcept;
    void setOscillatorLevels (int lane, float level2, float level3) noexcept;
    void rampOscillatorLevels (int lane, float level2, float level3) noexcept;
    void setSevenSawDetune (int lane, float detune) noexcept;
    // A noise oscillator 2 or 3: its colour coefficient and gain decrement.
    void setNoise (int oscillator, int lane, float colour, float gainStep) noexcept;
    void rampNoise (int oscillator, int lane, float colour, float gainStep) noexcept;
    void setAmpGain (int lane, float gain) noexcept { ampGain.set (lane, gain); }
    void rampAmpGain (int lane, float gain) noexcept { ampGain.rampTo (lane, gain); }
    void setDriveGains (int lane, float gain1, float makeUp1, float gain2, float makeUp2) noexcept;
    void rampDriveGains (int lane, float gain1, float makeUp1, float gain2, float makeUp2) noexcept;
    // Filter 1 and filter 2 at an angular cutoff w and resonance r.
    void tuneFilters (int lane, float w1, float r1, float w2, float r2, int rampFrames) noexcept;
    void readFollowers (int lane, float& mix, float& absMix, float& osc3, float& absOsc3) const noexcept;

private:
    void renderChain (float* lanes, int n) noexcept;
    void applyAmplifier (float* lanes, int n) noexcept;
    void applyFades (float* lanes, int n) noexcept;
};

} // namespace tulvo
