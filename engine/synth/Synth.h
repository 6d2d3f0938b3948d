#pragma once

// The synthesis engine of one plug-in instance: 64 voice slots rendered four
// at a time in SSE lanes, the state they share, the output stages and the
// render loop that turns voice state into stereo audio on a +-32768 scale.

#include "core/EngineConstants.h"
#include "core/StereoFrame.h"
#include "core/SynthHost.h"
#include "effects/Chorus.h"
#include "effects/DcBlocker.h"
#include "effects/Decimator.h"
#include "effects/Distortion.h"
#include "effects/Limiter.h"
#include "effects/MasterGain.h"
#include "effects/StereoDelay.h"
#include "parameters/ParamBinding.h"
#include "parameters/ParameterTables.h"
#include "voice/SynthGlobals.h"
#include "voice/Voice.h"
#include "voice/VoiceGroup.h"

#include <atomic>
#include <cstdint>
#include <string>

namespace tulvo
{

constexpr int kNumGroups = kNumVoices / kLanes;
constexpr int kNumMonitorValues = 16;

// The part the note operations work on.
struct SynthCore
{
    int maxVoices = 32;  // "Polyphony", 1..32
    SynthGlobals globals;
    std::uint32_t heldNotes[4] {};     // keys down, bit n % 32 of word n / 32
    std::uint32_t activeVoices[2] {};  // slots in use, fading ones included
    Voice voices[kNumVoices];
    VoiceGroup groups[kNumGroups];

    bool isSlotActive (int slot) const noexcept { return (activeVoices[slot >> 5] >> (slot & 31)) & 1u; }
    void setSlotActive (int slot) noexcept { activeVoices[slot >> 5] |= 1u << (slot & 31); }
    void clearSlotActive (int slot) noexcept { activeVoices[slot >> 5] &= ~(1u << (slot & 31)); }
    int countActiveSlots() const noexcept;
};

class Synth : public SynthCore
{
public:
    // Needs zero-filled storage aligned to 64 bytes: see createSynth.
    explicit Synth (DrevSynth::Host* host);
    ~Synth();

    Synth (const Synth&) = delete;
    Synth& operator= (const Synth&) = delete;

    //--------------------------------------------------------------------------
    // Rendering (audio thread)

    // Renders `frames` host frames as interleaved stereo into `out`. Returns
    // true when a voice sounded.
    bool render (float* out, int frames) noexcept;

    // Renders and mixes every voice for n internal samples (at most one
    // chunk). True when any voice group had a sounding lane.
    bool renderVoices (StereoFrame* mix, int n) noexcept;

    //--------------------------------------------------------------------------
    // Parameters and attributes (audio thread; texts from any thread)

    void setParameter (int index, int value);
    std::string getParameterText (int index, int value) const;
    void setAttributes (const int* values);

    void bindVoiceParameter (int index, VoiceSetter setter, TextFunction text);
    void bindSynthParameter (int index, SynthSetter setter, TextFunction text);
    void bindParameterRange (int first, int count, RangedSetter setter, TextFunction text);
    void addVoiceTick (void (*function) (Voice&));

    //--------------------------------------------------------------------------
    // Notes (audio thread, between render calls)

    void noteOn (int note, int velocity);
    void noteOff (int note, int layer);
    void setSustain (int value);
    void allNotesOff();
    void allSoundOff();

    //--------------------------------------------------------------------------
    // Voices

    void startNote (int note, int velocity, int layer, bool anyKeyHeld);
    void startVoice (int slot, int note, int velocity, int layer, int offset);
    void applyVoiceParameters (Voice& voice);
    void killVoice (int slot);
    bool stealVoice (int note, int layer);
    void endVoice (int slot);
    void releaseVoice (Voice& voice);
    void releaseOrSustain (Voice& voice);

    int countVoices() const noexcept;
    int countLayerVoices (int layer) const noexcept;
    int findHighestLayerVoice (int layer) const noexcept;
    int findVoiceForNoteOff (int note, int layer) const noexcept;
    int findFreeSlot() const noexcept;
    int countHeldNotes() const noexcept;
    int highestHeldNote() const noexcept;
    bool isKeyHeld (int note) const noexcept { return (heldNotes[note >> 5] >> (note & 31)) & 1u; }
    int findNewestVoice() const noexcept;

    //--------------------------------------------------------------------------
    // Read-outs for the processor and its editor

    double getLimiterReduction() noexcept;
    void setMidiSolo (int value);

    // The output stages, in the order the signal passes them.
    Distortion distortion;
    Decimator decimator;
    DcBlocker dcBlocker;
    Chorus chorus;
    StereoDelay delay;
    MasterGain masterGain;
    Limiter limiter;

    bool arpEnabled = false;
    bool midiSolo = false;
    std::atomic<int> activeVoiceCount { 0 };
    std::atomic<float> monitor[kNumMonitorValues] {};

    // The limiter posts its gain here for the meter; 123 means nothing new.
    static constexpr float kNothingPosted = 123.0f;
    std::atomic<float> postedLimiterGain { kNothingPosted };
    float meterGain = 1.0f;

    // Read by the delay's value text from any thread, so kept apart from
    // the delay itself.
    std::atomic<bool> delaySync { false };

private:
    void registerParameterBindings();
    void updateTempo() noexcept;
    void updateMonitor() noexcept;
    float validSampleRate() noexcept;

    void runHostRateStages (StereoFrame* out, int frames, bool& sounded) noexcept;

    float lastValidSampleRate = 44100.0f;

    // Each stage switched back on starts clean instead of replaying old state.
    struct StageEdges
    {
        bool distortion = false, dcBlocker = false, chorus = false, delay = false, limiter = false;
    } wasEnabled;
};

// Allocates a zero-filled, 64-byte-aligned block and builds the engine in it.
struct SynthDeleter
{
    void operator() (Synth* synth) const noexcept;
};
using SynthPointer = std::unique_ptr<Synth, SynthDeleter>;
SynthPointer createSynth (DrevSynth::Host* host);

} // namespace tulvo
