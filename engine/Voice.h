#pragma once

#include <cstdint>

namespace tulvo
{

struct SynthGlobals;
struct VoiceGroup;

// The control-rate half of one sounding note, one of the engine's 64 slots.
// Its audio-rate state lives in lane `lane` of `group`, where four voices
// render side by side in SSE lanes.
struct Voice
{
    static constexpr std::uint8_t kNoLane = 0xff;
    static constexpr std::uint8_t kNoNote = 0xff;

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

    void start();
    void release();
    void retune();

    // The control tick, registered once as the engine's voice tick.
    static void tick (Voice& voice);

    // Runs the ticks due at the voice's present age; returns the internal
    // samples until the next one.
    int runDueTicks();

    // The sixteen display values the editor shows for the newest voice.
    void fillMonitorValues (float* values) const;

    // Internal samples since the voice started, as its group counts them.
    std::uint64_t age() const noexcept;
};

} // namespace tulvo
