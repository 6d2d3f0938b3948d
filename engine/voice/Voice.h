#pragma once

#include "modulators/Envelope.h"
#include "modulators/Glide.h"
#include "modulators/Lfo.h"
#include "voice/ParamRamp.h"

#include <cstdint>

namespace tulvo
{

struct SynthGlobals;
struct VoiceGroup;

constexpr int kNumModDestinations = 30;
constexpr int kNumControllerRamps = 7;

// Modulation destinations the voice reads.
enum ModDestination
{
    modNone, modLevel, modPitch, modFinetune, modO2Pitch, modPhase, modO2Level, modO3Pitch, modO3Level,
    modCutoff1, modReso1, modDrive1, modF1EnvMod, modF1LfoDepth, modVibDepth, modF1LfoFreq, modMLfoFreq,
    modVibFreq, modPanning, modUnison, modCutoff2, modReso2, modDrive2, modF2EnvMod, modF2LfoDepth,
    modF2LfoFreq, modVEnvSpeed, modF1EnvSpeed, modF2EnvSpeed, modMEnvSpeed
};

// Modulation sources.
enum ModSource
{
    srcNone, srcKey, srcVelocity, srcPitchWheel, srcModWheel, srcAftertouch, srcFootController, srcExpression,
    srcBreath, srcRandomUp1, srcRandomUp2, srcRandomBipolar1, srcRandomBipolar2, srcModLfo, srcModEnvelope,
    srcFilterLfo, srcFilterEnvelope, srcVibratoLfo, srcVolumeEnvelope, srcOscMix, srcAbsOscMix, srcOsc3,
    srcAbsOsc3, srcArpMod1, srcArpMod2
};

// The control-rate half of one sounding note, one of the engine's 64 slots.
// Its audio-rate state lives in lane `lane` of `group`, where four voices
// render side by side in SSE lanes. Every control tick (64 internal samples)
// it computes its targets and hands the lane a value and a per-sample step.
struct Voice
{
    static constexpr std::uint8_t kNoLane = 0xff;
    static constexpr std::uint8_t kNoNote = 0xff;

    enum EnvelopeIndex { amplifierEnvelope, filterEnvelope, filter2Envelope, modEnvelope };
    enum LfoIndex { filterLfo, filter2Lfo, vibratoLfo, modLfo };
    enum ShapeSet { amplifierShapes = 0, filterShapes = 1, modShapes = 2, filter2Shapes = 3 };

    SynthGlobals* globals = nullptr;
    VoiceGroup* group = nullptr;  // null until the slot's first start

    // Stereo gains of the lane and their per-sample steps, advanced by the
    // lane mix and set at every control tick.
    float gainLeft = 0.0f;
    float gainRight = 0.0f;
    float gainLeftStep = 0.0f;
    float gainRightStep = 0.0f;

    std::uint32_t startStamp = 0;    // sampleClock at the start
    std::uint32_t releaseStamp = 0;  // sampleClock at the release
    int glideOffset = 0;             // semitones from the new note to where the glide starts

    std::uint8_t lane = kNoLane;
    std::uint8_t note = kNoNote;
    std::uint8_t velocity = 0;
    std::uint8_t layer = 0;  // unison layer 0..3

    bool active = false;     // slot in use
    bool released = false;   // key went up
    bool fading = false;     // lane fading out
    bool sustained = false;  // held by the pedal

    float modAmounts[kNumModDestinations] {};
    float modSources[25] {};

    Envelope envelopes[4];
    Lfo lfos[4];
    Glide glide;

    ParamRamp phase, semitones, finetune, w3Semitones, w3Finetune;
    struct DriftSmoother
    {
        float value = 0.0f;
        float coefficient = 0.0f;
    } driftSmoothers[3];
    ParamRamp cutoff, resonance, drive, keyTrack, cutoff2, resonance2, drive2, keyTrack2;
    ParamRamp envMod, envMod2, level, w3Level;

    float filterLfoDepth = 0.0f;
    float filter2LfoDepth = 0.0f;
    float vibratoDepth = 0.0f;

    // The free-running rate of each LFO for the input and rate it was last
    // computed for: the exp behind it changes only when they do.
    struct CachedRate
    {
        float input = -1.0f;
        float sampleRate = 0.0f;
        float rate = 0.0f;
    };
    mutable CachedRate freeRates[4];

    // Modulation wheel, pressure, foot controller, expression, breath, and
    // the arpeggiator's controllers 22 and 23.
    ParamRamp controllerRamps[kNumControllerRamps];

    //--------------------------------------------------------------------------
    void start();
    void release();
    void retune();

    // The control tick, registered once as the engine's voice tick.
    static void tick (Voice& voice);

    // Runs the ticks due at the voice's present age; returns the internal
    // samples until the next one.
    int runDueTicks();

    // Internal samples since the voice started, as its group counts them.
    std::uint64_t age() const noexcept;

    //--------------------------------------------------------------------------
    // What a tick computes
    float m (int destination) const noexcept { return modAmounts[destination]; }
    float lfoRate (int lfo) const noexcept;
    void startLfos();
    void updateNoise (bool firstTick);
    float velocityGain() const noexcept;
    float phaseAmount() const noexcept;
    float envelopeOutput (int envelope, int shapeSet) const noexcept;
    float envelopeRate (int value, float minimumMs, int speedDestination) const noexcept;
    float ampGain() const noexcept;
    void panGains (float& left, float& right) const noexcept;
    float basePitch() const noexcept;
    float unisonOffset() const noexcept;
    void oscillatorFrequencies (float out[3]);
    float filterNote() const noexcept;
    float filter2Note() const noexcept;
    float filterOmega() const noexcept;
    float filter2Omega() const noexcept;
    static void driveGains (float driveDb, float& gain, float& makeUp) noexcept;

    // Display values of the newest voice.
    float cutoffDisplay() const noexcept;
    float cutoff2Display() const noexcept;
    float envModDisplay() const noexcept;
    void fillMonitorValues (float* values) const;

    // Modulation
    void updateControllerRamps();
    void drawRandoms();
    void updateModSources();
    void applyModMatrix();

    // 50 ms in control ticks at the present internal rate.
    int rampTicks() const noexcept;
    bool atStart() const noexcept { return age() == 0; }
};

// Voice parameter setters, bound to the host parameters.
namespace voiceSetters
{
void phase (Voice&, int);
void semitones (Voice&, int);
void finetune (Voice&, int);
void level (Voice&, int);
void w3Semitones (Voice&, int);
void w3Finetune (Voice&, int);
void w3Level (Voice&, int);
void cutoff (Voice&, int);
void resonance (Voice&, int);
void drive (Voice&, int);
void keyTrack (Voice&, int);
void envMod (Voice&, int);
void cutoff2 (Voice&, int);
void resonance2 (Voice&, int);
void drive2 (Voice&, int);
void keyTrack2 (Voice&, int);
void envMod2 (Voice&, int);
void filterLfoDepth (Voice&, int);
void filter2LfoDepth (Voice&, int);
void vibratoDepth (Voice&, int);
void noEffect (Voice&, int);

template <int Lfo> void lfoDelay (Voice&, int);
template <int Lfo> void lfoWaveform (Voice&, int);
template <int Lfo> void lfoSmooth (Voice&, int);
template <int Lfo> void lfoFadeIn (Voice&, int);
void modLfoDecay (Voice&, int);

template <int Envelope> void attack (Voice&, int);
template <int Envelope> void decay (Voice&, int);
template <int Envelope> void sustain (Voice&, int);
template <int Envelope> void release (Voice&, int);
} // namespace voiceSetters

} // namespace tulvo
