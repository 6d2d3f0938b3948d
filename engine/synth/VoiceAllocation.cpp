// Claiming, stealing and freeing voice slots.

#include "synth/Synth.h"

namespace tulvo
{

void Synth::startVoice (int slot, int note, int velocity, int layer, int offset)
{
    Voice& voice = voices[slot];
    VoiceGroup& group = groups[slot / kLanes];
    const int lane = slot % kLanes;

    setSlotActive (slot);
    voice.glideOffset = offset;
    voice.note = (std::uint8_t) note;
    voice.layer = (std::uint8_t) layer;
    voice.velocity = (std::uint8_t) velocity;
    voice.startStamp = globals.sampleClock;
    voice.group = &group;
    voice.lane = (std::uint8_t) lane;
    group.laneMask |= 1u << lane;
    group.age[lane] = 0;
    voice.active = true;
    voice.released = false;
    voice.fading = false;
    voice.sustained = false;
    voice.start();
}

// A voice started now receives every voice parameter that has a value, in
// parameter order, even those that have not changed since.
void Synth::applyVoiceParameters (Voice& voice)
{
    for (const auto& binding : globals.bindings)
        if (binding != nullptr && binding->voiceSetter != nullptr && binding->hasValue())
            binding->voiceSetter (voice, binding->value);
}

void Synth::endVoice (int slot)
{
    Voice& voice = voices[slot];
    clearSlotActive (slot);
    if (voice.group != nullptr)
        voice.group->clearLane (voice.lane);
    voice.active = false;
    voice.fading = false;
}

void Synth::killVoice (int slot)
{
    if (slot < 0 || slot >= kNumVoices || ! isSlotActive (slot))
        return;

    Voice& voice = voices[slot];

    // Started in this very sample: nothing has sounded yet, so it goes at once.
    if (voice.startStamp == globals.sampleClock)
    {
        endVoice (slot);
        return;
    }

    VoiceGroup& group = *voice.group;
    if (group.fade[voice.lane] == 0)
        group.fade[voice.lane] = kFadeSamples;
    voice.fading = true;
}

bool Synth::stealVoice (int note, int layer)
{
    globals.voiceStolen.store (true, std::memory_order_relaxed);

    // Three candidates, each the first voice of the greatest distance from
    // its stamp to now (the earliest stamp, correct across the clock's wrap).
    struct Candidate
    {
        int slot = -1;
        std::uint32_t elapsed = 0;

        void consider (int s, std::uint32_t e) noexcept
        {
            if (slot < 0 || e > elapsed)
            {
                slot = s;
                elapsed = e;
            }
        }
    };
    Candidate sameNote, earliestReleased, oldest;

    for (int slot = 0; slot < kNumVoices; ++slot)
    {
        const Voice& voice = voices[slot];
        if (! isSlotActive (slot) || voice.fading)
            continue;

        const std::uint32_t sinceStart = globals.samplesSince (voice.startStamp);
        if (voice.note == note && voice.layer == layer)
            sameNote.consider (slot, sinceStart);
        if (voice.released)
            earliestReleased.consider (slot, globals.samplesSince (voice.releaseStamp));
        oldest.consider (slot, sinceStart);
    }

    for (const Candidate* candidate : { &sameNote, &earliestReleased, &oldest })
        if (candidate->slot >= 0)
        {
            killVoice (candidate->slot);
            return true;
        }

    return false;
}

void Synth::allSoundOff()
{
    for (int slot = 0; slot < kNumVoices; ++slot)
        if (isSlotActive (slot) && ! voices[slot].fading)
            endVoice (slot);

    for (std::uint32_t& word : heldNotes)
        word = 0;
}

} // namespace tulvo
