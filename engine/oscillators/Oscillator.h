#pragma once

#include "core/EngineConstants.h"
#include "core/LaneRamp.h"

#include <cstdint>

namespace DrevSynth
{
class Host;
}

namespace tulvo
{

class EngineRandom;
struct Follower;

// The few engine settings the oscillators read, copied once per group render
// so this unit does not depend on the whole shared engine state.
struct OscillatorSettings
{
    int waveform[3] {};  // 0 saw, 1 parabola, 2 triangle, 3 sine, 4 square, 5 noise, 6 <wave>
    int combine = 0;
    int combine2 = 0;
    int leakage = 0;     // "Oscillator Leakage", 0..100
    bool sevenSaw = false;
    // Where sample-wave oscillators fetch their waves, and the internal rate
    // their pitch is reckoned against; without a host they are silent.
    DrevSynth::Host* host = nullptr;
    float sampleRate = 0.0f;

    template <class Globals>
    static OscillatorSettings from (const Globals& g) noexcept
    {
        OscillatorSettings s;
        for (int i = 0; i < 3; ++i)
            s.waveform[i] = g.waveform[i];
        s.combine = g.combine;
        s.combine2 = g.combine2;
        s.leakage = g.oscillatorLeakage;
        s.sevenSaw = g.sevenSaw;
        s.host = g.host;
        s.sampleRate = g.sampleRate;
        return s;
    }
};

// What a sample-wave oscillator keeps per lane.
struct WaveLane
{
    double position = 0.0;  // in stored samples
    float frequency = 0.0f; // normalised, as last given to the oscillator
    std::int32_t key = 0;   // 0..127
};

// One oscillator of the four voices of a group, one voice per SSE lane. Phases
// are 32-bit integers (2^32 = one cycle) so that wrapping costs nothing;
// every per-lane field is a vector of four.
struct alignas (16) Oscillator
{
    static constexpr int kSides = 6;

    // Just below the internal Nyquist frequency: every increment then fits a
    // signed 32-bit integer.
    static constexpr float kMaxFrequency = 0.49999f;

    enum Waveform
    {
        sawtooth = 0,
        parabola,
        triangle,
        sine,
        square,
        noise,
        wave
    };

    enum CombineMode
    {
        brokenPmMode = 23,
        pmMode = 24
    };

    alignas (16) std::uint32_t phase[kLanes] {};
    alignas (16) std::int32_t increment[kLanes] {};
    alignas (16) std::int32_t incrementStep[kLanes] {};
    alignas (16) std::int32_t phaseOffset[kLanes] {};
    alignas (16) std::int32_t phaseOffsetStep[kLanes] {};
    alignas (16) float dpwPrev1[kLanes] {};
    alignas (16) float dpwPrev2[kLanes] {};
    alignas (16) float dpwHalfPrev1[kLanes] {};
    alignas (16) float dpwHalfPrev2[kLanes] {};
    alignas (16) float dpwScale[kLanes] {};
    alignas (16) float dpwScaleStep[kLanes] {};
    alignas (16) std::uint32_t sidePhase[kSides][kLanes] {};
    alignas (16) float sevenSawDetune[kLanes] {};
    alignas (16) float dcOut[kLanes] {};
    alignas (16) float dcPrevIn[kLanes] {};
    alignas (16) float dcCoefficient[kLanes] {};
    alignas (16) float dcCoefficientStep[kLanes] {};
    alignas (16) float noiseFilterState[kLanes] {};
    alignas (16) float noiseCoefficient[kLanes] {};
    alignas (16) float noiseCoefficientStep[kLanes] {};
    alignas (16) float noiseGain[kLanes] {};
    alignas (16) float noiseGainStep[kLanes] {};
    WaveLane waveLane[kLanes] {};

    // Which kind of rendering last wrote each lane's parabola history (or its
    // seven-saw DC blocker), and the phase at which that history continues.
    // A render that finds either changed - another waveform, phase modulation
    // switched, seven-saw switched, or phases moved by the sync kernel -
    // rebuilds the history first instead of differentiating across the gap.
    alignas (16) std::int32_t historyPath[kLanes] {};
    alignas (16) std::uint32_t historyPhase[kLanes] {};

    //--------------------------------------------------------------------------
    // Control rate: x is the frequency divided by the internal rate. A NaN
    // counts as 0 and x is held within 0..kMaxFrequency.

    // First tick: jumps to x.
    void setFrequency (int lane, float x) noexcept;
    // Every tick, the first included: glides from where the increment is now
    // to x over the next 64 frames.
    void rampFrequency (int lane, float x) noexcept;

    // Oscillator 2's phase offset, `amount` in half cycles (the voice's phase
    // amount 0..1). Set at the first tick, ramped at every tick in the combine
    // modes where "Phase" is a phase offset.
    void setPhaseOffset (int lane, float amount) noexcept;
    void rampPhaseOffset (int lane, float amount) noexcept;
    // In every other combine mode the voice no longer steers the offset; it
    // must stop it where it is, or a running step keeps detuning the lane.
    void clearPhaseOffsetMotion (int lane) noexcept { phaseOffsetStep[lane] = 0; }

    void setSevenSawDetune (int lane, float detune) noexcept;

    // The key a sample-wave oscillator asks its host for, held within 0..127.
    // The voice sets it at the first tick (note plus transpose).
    void setWaveKey (int lane, int key) noexcept;

    // A noise oscillator 2 or 3: its low-pass coefficient (see noiseColour,
    // held within 0..1, NaN as 1) set at the first tick and ramped over the
    // next 64 frames at every tick, and its gain's per-frame step (see
    // noiseDecayStep; anything but a finite step <= 0 counts as 0).
    void setNoiseColour (int lane, float coefficient) noexcept;
    void rampNoiseColour (int lane, float coefficient) noexcept;
    void setNoiseGainStep (int lane, float step) noexcept;

    // After the sync kernels move the phases behind the shapes' backs, the
    // next ordinary render must rebuild the parabola histories.
    void forgetHistory() noexcept;

    //--------------------------------------------------------------------------
    // Audio rate. Buffers are frames x 4, lane k of frame n at 4n + k, 16-byte
    // aligned.

    // Writes the block's phases (offset included) and advances the state.
    void stepPhases (std::uint32_t* phases, int frames) noexcept;
    // The same for the seven-saw mode: each phase is the mean of the centre
    // phase and the six detuned side phases.
    void stepSevenPhases (std::uint32_t* phases, int frames) noexcept;

    // One oscillator into `buffer`. `modulator` (or null) is the phase
    // modulation source of the combine modes "pm" and "broken pm"; the lane
    // mask selects the lanes the per-lane oscillators (noise, wave) render.
    // `oscillatorNumber` is 1..3.
    void render (float* buffer, int frames, int waveform, int combine, const float* modulator,
                 std::uint32_t laneMask, const OscillatorSettings& settings, int oscillatorNumber) noexcept;

    // Makes the lane's parabola histories those of a steady tone that reaches
    // `firstPhase` with `step` per frame.
    void primeLane (int lane, std::uint32_t firstPhase, std::int32_t step) noexcept;

private:
    void renderShaped (float* buffer, int frames, int waveform, int pm, const float* modulator, bool sevenSaw) noexcept;
    void renderNoise (float* buffer, int frames, std::uint32_t laneMask, int oscillatorNumber) noexcept;
    void renderWave (float* buffer, int frames, std::uint32_t laneMask, const OscillatorSettings& settings,
                     int oscillatorNumber) noexcept;
    void rejoinHistory (int path, bool usesHistory, bool sevenSaw, const std::uint32_t* phases,
                        const std::uint32_t* entryPhase, const std::int32_t* entryIncrement) noexcept;
    void recordPath (int path) noexcept;
    void advancePhaseOffsets (int frames) noexcept;
};

// The three oscillators of a group's four voices and the levels of
// oscillators 2 and 3.
struct alignas (16) OscillatorBank
{
    static constexpr int kOscillators = 3;
    // Frames of four lanes a scratch block handed to render holds.
    static constexpr int kScratchFrames = 256;

    Oscillator oscillators[kOscillators];
    LaneRamp level2;
    LaneRamp level3;

    // Voice start, before the first tick: every oscillator of the lane starts
    // at `startPhase` (0..1 of a cycle; 0 unless Random Phase is on), and each
    // seven-saw side phase is drawn fresh from `random`.
    void startLane (int lane, float startPhase, EngineRandom& random) noexcept;

    // Voice end: the lane stops moving.
    void clearLane (int lane) noexcept;

    // First tick, after the frequencies and oscillator 2's phase offset.
    void primeHistory (int lane) noexcept;

    void setSevenSawDetune (int lane, float detune) noexcept;

    // First tick: the key all three oscillators' sample waves are chosen by.
    void setWaveKey (int lane, int key) noexcept;

    // The lanes' combined oscillator signal (frames x 4 floats, lanes outside
    // the mask silent). `oscillator3Follower` is given only when a modulation
    // source reads oscillator 3. `scratch` is kScratchFrames x 4 floats,
    // 16-byte aligned, for oscillators 2 and 3 (a lane-pool block); without
    // one, the bank works through the block in short pieces on the stack.
    void render (float* buffer, int frames, std::uint32_t laneMask, const OscillatorSettings& settings,
                 Follower* oscillator3Follower, float* scratch = nullptr) noexcept;

    // The two combine stages (CombineStage.cpp); `scratch` holds `frames`.
    // The first leaves oscillators 1 and 2 joined by `combine` in the buffer,
    // the second joins the buffer and oscillator 3 by `combine2` in place.
    void combineFirst (float* buffer, int frames, int waveform1, int waveform2, int combine, std::uint32_t laneMask,
                       const OscillatorSettings& settings, float* scratch) noexcept;
    void combineSecond (float* buffer, int frames, int waveform3, int combine2, std::uint32_t laneMask,
                        const OscillatorSettings& settings, Follower* oscillator3Follower, float* scratch) noexcept;
};

// Shapes a block of integer phases, in place, into the parabola (1), the
// triangle (2) or, for any other waveform, the sine: the shapes that keep no
// history, as the sync mode needs them.
void shapeStatelessWave (float* buffer, int frames, int waveform) noexcept;

} // namespace tulvo
