#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <bitset>
#include <cstdint>

#include "arpeggiator/InOrderMidiAppender.h"
#include "core/EngineRandom.h"

namespace tulvo
{

// A list with its room reserved up front, so the audio thread never
// allocates while keys come and go. Order is kept on removal because the
// arpeggiator's choices depend on the order keys were pressed.
template <typename T, int Capacity>
class FixedList
{
public:
    static constexpr int capacity = Capacity;

    int size() const noexcept { return count; }
    bool empty() const noexcept { return count == 0; }
    bool full() const noexcept { return count == Capacity; }
    void clear() noexcept { count = 0; }

    T& operator[] (int i) noexcept { return items[(std::size_t) i]; }
    const T& operator[] (int i) const noexcept { return items[(std::size_t) i]; }

    T* begin() noexcept { return items.data(); }
    T* end() noexcept { return items.data() + count; }
    const T* begin() const noexcept { return items.data(); }
    const T* end() const noexcept { return items.data() + count; }

    bool push (const T& item) noexcept
    {
        if (full())
            return false;
        items[(std::size_t) count++] = item;
        return true;
    }

    void erase (int i) noexcept
    {
        if (i < 0 || i >= count)
            return;
        for (int k = i; k + 1 < count; ++k)
            items[(std::size_t) k] = items[(std::size_t) (k + 1)];
        --count;
    }

private:
    std::array<T, (std::size_t) Capacity> items {};
    int count = 0;
};

struct ArpNote
{
    int note = 0;
    int velocity = 0;
    bool released = false;      // the key went up while the pedal held it
    bool playedInChord = false; // chord mode has already sounded it
};

struct ArpSoundingNote
{
    int note = 0;               // may be 128 or more: tracked, never sent
    std::uint64_t offTime = 0;  // clock value at which its note-off is due
};

// Turns held keys into a stepped pattern of MIDI notes on channel 1, with two
// modulation lanes sent as controllers 22 and 23. Time runs in clock units,
// 1024 per tick and 24 ticks per beat. The clock is 64-bit so it can run for
// the plug-in's whole lifetime without wrapping.
class Arpeggiator
{
public:
    enum Mode { chord, up, down, down2, upDown, upDownPlus, downUp, downUpPlus, random, asPlayed };
    enum Trigger { songPosition, legato, retrigger };

    static constexpr int kUnitsPerTick = 1024;
    static constexpr int kMaxSteps = 32;
    // One entry per key: a key struck again while held refreshes its entry.
    static constexpr int kMaxHeld = 128;
    // One entry per note number at most (a retriggered note replaces its
    // entry), and octave shifts reach 127 + 36.
    static constexpr int kMaxSounding = 192;

    explicit Arpeggiator (EngineRandom& randomSource) noexcept;

    // Returns true when the key restarted the pattern, so the caller can
    // realign its tick timing. Writes nothing into out.
    bool noteOn (juce::MidiBuffer& out, int note, int velocity) noexcept;
    void noteOff (int note) noexcept;
    void setSustain (int value) noexcept;
    void restart() noexcept;

    // One clock tick. Messages go to sample 0, glide note-ons to sample 1;
    // the caller copies the sample-1 ones first so a glide overlaps its
    // predecessor.
    void tick (juce::MidiBuffer& out);

    // Empties both lists without note-offs (the caller sends All Notes Off)
    // and waits for the first step again.
    void forgetNotes() noexcept;

    // Every key up at once, those the pedal holds too, and a note-off at
    // sample 0 for every note still sounding: a host's panic.
    void releaseAllKeys (juce::MidiBuffer& out);

    // Setters take the parameter's integer; out-of-range values are clamped.
    void setSteps (int v) noexcept;
    void setMode (int v) noexcept;
    void setOctaves (int v) noexcept;
    void setTrigger (int v) noexcept;
    void setClock (int v) noexcept;
    void setLength (int v) noexcept;
    void setSwing (int v) noexcept;
    void setVelocityMix (int v) noexcept;
    void setVelocityStep (int stepIndex, int v) noexcept; // 0..31
    void setModStep (int laneIndex, int v) noexcept;      // 0..63: lane 1, then lane 2
    void setGlideStep (int stepIndex, int v) noexcept;    // 0..31

    std::uint64_t clockNow() const noexcept { return clock; }
    bool isStopped() const noexcept { return nextStepTime == kNoStep; }
    bool isTriplet() const noexcept { return triplet; }
    int currentStepLengthUnits() const noexcept { return lengthOfSwingStep (swingIndex); }
    int displayStep() const noexcept { return step < 0 ? -1 : step % numSteps; }

    // Read and written by the processor directly.
    int step = -1;          // counts up from 0 after a restart; lanes use step mod numSteps
    int numSteps = 8;
    int stepLength = 6144;  // clock units per step
    FixedList<ArpNote, kMaxHeld> heldNotes;
    FixedList<ArpSoundingNote, kMaxSounding> soundingNotes;

private:
    static constexpr std::uint64_t kNoStep = ~(std::uint64_t) 0;
    static constexpr std::uint64_t kNeverRestarted = ~(std::uint64_t) 0;
    // sinceRestart only needs "zero" and "within the first quarter step";
    // capping it keeps it from overflowing.
    static constexpr int kSinceRestartCap = 1 << 30;
    // The step counter is folded back by whole patterns before it can overflow.
    static constexpr int kStepFold = 1 << 30;

    int laneIndex() const noexcept { return step % numSteps; }
    int lengthOfSwingStep (int k) const noexcept;
    int arpRandom (int n) noexcept;

    int lowest() const noexcept;
    int highest() const noexcept;
    int above (int n) const noexcept;   // -1 when none
    int below (int n) const noexcept;   // n = -1 means from the top; -1 when none
    int keyVelocityOf (int note) const noexcept;

    int indexOfHeld (int note) const noexcept;  // -1 when not held
    void removeHeld (int index) noexcept;
    void releaseSustained() noexcept;

    std::uint64_t noteOffTime() const noexcept;
    void runTick (InOrderMidiAppender& out);
    void emitNote (InOrderMidiAppender& out, int note, int stepVelocity, int keyVelocity, std::uint64_t offTime);
    void playChord (InOrderMidiAppender& out, int stepVelocity, bool onlyUnplayed);
    int chooseNote();
    void playStep (InOrderMidiAppender& out, int stepVelocity);
    void recomputeSwingLengths() noexcept;
    void advanceStep (InOrderMidiAppender& out);
    void sendDueNoteOffs (InOrderMidiAppender& out);
    void endSounding (InOrderMidiAppender& out, int index);

    EngineRandom& rng;

    // A tick's glide note-ons, held back until its other messages are
    // written so that each goes onto the end of the tick's buffer. A tick
    // plays at most two chords: the late keys joining the first step, and
    // a step.
    struct GlideNoteOn
    {
        juce::uint8 note;
        juce::uint8 velocity;
    };
    std::array<GlideNoteOn, 2 * kMaxHeld> glideNoteOns {};
    int glideNoteOnCount = 0;

    int octaves = 1;
    int sinceRestart = 0;
    std::uint64_t nextStepTime = 0;
    std::uint64_t stepStart = 0;  // where the current step begins on the clock, at or before its tick
    std::uint64_t clock = 0;
    std::uint64_t patternStart = kNeverRestarted;
    int currentNote = -1;
    int octaveIndex = 0;
    int playedIndex = -1;
    int swingIndex = -1;
    float length = 1.0f;
    float velocityMix = 0.0f;
    int lastNote = -1;
    int lastVelocity = 10;
    float swing = 0.5f;
    float tripletSwing = 0.0f * 0.06666667f + 0.33333334f;
    std::array<int, 2> pairLengths {};
    std::array<int, 3> tripletLengths {};
    std::array<int, 2> lastModValues {};
    int mode = chord;
    int trigger = legato;
    bool ascending = true;
    bool sustain = false;
    bool triplet = false;
    std::array<std::uint8_t, kMaxSteps> velocityLane {};
    std::array<std::uint8_t, kMaxSteps> mod1Lane {};
    std::array<std::uint8_t, kMaxSteps> mod2Lane {};
    std::array<std::uint8_t, kMaxSteps> glideLane {};
    std::bitset<128> endedThisTick;
};

} // namespace tulvo
