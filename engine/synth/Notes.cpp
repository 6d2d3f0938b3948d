// Note on and off, the sustain pedal, All Notes Off and All Sound Off, and
// the six play modes, over the engine's 64 voice slots.

#include "synth/Synth.h"

namespace tulvo
{

namespace
{
constexpr int kPoly = 0, kLegato = 1, kMono = 2;

int popCount (std::uint32_t word) noexcept
{
    int count = 0;
    for (; word != 0; word &= word - 1)
        ++count;
    return count;
}
} // namespace

void Synth::noteOn (int note, int velocity)
{
    if ((unsigned) note > 127u)
        return;

    if (velocity == 0)
    {
        heldNotes[note >> 5] &= ~(1u << (note & 31));
        for (int layer = 0; layer < 4; ++layer)
            noteOff (note, layer);
        return;
    }

    // While solo is on the MIDI only passes through to the host: starting
    // voices here would pile them up unheard and burst out when it ends.
    if (midiSolo)
        return;

    const bool anyKeyHeld = countHeldNotes() > 0;
    for (int layer = 0; layer < globals.unisonCount; ++layer)
        startNote (note, velocity, layer, anyKeyHeld);

    heldNotes[note >> 5] |= 1u << (note & 31);
}

void Synth::startNote (int note, int velocity, int layer, bool anyKeyHeld)
{
    const int held = countLayerVoices (layer);

    if (globals.polyMode == kLegato && held > 0)
    {
        Voice& voice = voices[findHighestLayerVoice (layer)];
        voice.note = (std::uint8_t) note;
        voice.retune();
        globals.lastNote = note;
        return;
    }

    int glideFrom = globals.lastNote;
    int replaced = -1;
    if (held == 0)
        globals.phraseStartClock = globals.sampleClock;
    else if (globals.polyMode == kMono)
    {
        replaced = findHighestLayerVoice (layer);
        glideFrom = voices[replaced].note;
    }

    // Look for room before anything is killed: a note that cannot sound must
    // not cut one that does. (Fading voices keep their slots until the fade
    // ends.) A note dropped for want of room is flagged like a steal.
    if (findFreeSlot() < 0)
    {
        globals.voiceStolen.store (true, std::memory_order_relaxed);
        return;
    }

    if (replaced >= 0)
        killVoice (replaced);

    if (countVoices() >= maxVoices && ! stealVoice (note, layer))
        return;

    // A kill in the very sample a voice started frees its slot at once, so
    // the lowest free slot is taken after the kills.
    const int slot = findFreeSlot();

    const bool glide = glideFrom > 0 && (globals.modeVariant == 0 || anyKeyHeld);
    const int offset = glide ? glideFrom - note : 0;

    startVoice (slot, note, velocity, layer, offset);
    Voice& voice = voices[slot];
    if (glide)
        voice.retune();
    applyVoiceParameters (voice);
    globals.lastNote = note;
}

void Synth::releaseVoice (Voice& voice)
{
    voice.release();
    voice.released = true;
    voice.sustained = false;
    voice.releaseStamp = globals.sampleClock;
}

void Synth::noteOff (int note, int layer)
{
    const int slot = findVoiceForNoteOff (note, layer);
    if (slot < 0)
        return;

    Voice& voice = voices[slot];

    if (globals.polyMode == kLegato && countHeldNotes() > 0)
    {
        voice.note = (std::uint8_t) highestHeldNote();
        voice.retune();
        return;
    }

    if (globals.polyMode == kMono && countHeldNotes() > 0)
    {
        // Fall back to the highest key still held, keeping the velocity.
        const int oldNote = voice.note;
        const int oldVelocity = voice.velocity;
        const int held = highestHeldNote();

        // Without a slot for the fallback the key-up still releases the
        // voice, so that nothing is cut and nothing is left hanging.
        if (findFreeSlot() < 0 && voice.startStamp != globals.sampleClock)
        {
            releaseOrSustain (voice);
            return;
        }

        killVoice (slot);
        const int newSlot = findFreeSlot();
        startVoice (newSlot, held, oldVelocity, layer, oldNote - held);
        Voice& fallback = voices[newSlot];
        fallback.retune();
        applyVoiceParameters (fallback);
        return;
    }

    releaseOrSustain (voice);
}

void Synth::releaseOrSustain (Voice& voice)
{
    if (globals.sustain)
        voice.sustained = true;
    else
        releaseVoice (voice);
}

void Synth::setSustain (int value)
{
    globals.sustain = value >= 64;
    if (globals.sustain)
        return;

    for (int slot = 0; slot < kNumVoices; ++slot)
        if (isSlotActive (slot) && voices[slot].sustained)
            releaseVoice (voices[slot]);
}

void Synth::allNotesOff()
{
    for (int slot = 0; slot < kNumVoices; ++slot)
    {
        Voice& voice = voices[slot];
        if (isSlotActive (slot) && ! voice.released && ! voice.fading)
            releaseVoice (voice);
    }

    for (std::uint32_t& word : heldNotes)
        word = 0;
}

//==============================================================================
int Synth::countLayerVoices (int layer) const noexcept
{
    int count = 0;
    for (int slot = 0; slot < kNumVoices; ++slot)
    {
        const Voice& voice = voices[slot];
        if (isSlotActive (slot) && voice.layer == layer && ! voice.released && ! voice.fading)
            ++count;
    }
    return count;
}

int Synth::findHighestLayerVoice (int layer) const noexcept
{
    int best = -1;
    for (int slot = 0; slot < kNumVoices; ++slot)
    {
        const Voice& voice = voices[slot];
        if (isSlotActive (slot) && voice.layer == layer && ! voice.released && ! voice.fading
            && (best < 0 || voice.note > voices[best].note))
            best = slot;
    }
    return best;
}

int Synth::findVoiceForNoteOff (int note, int layer) const noexcept
{
    int best = -1;
    for (int slot = 0; slot < kNumVoices; ++slot)
    {
        const Voice& voice = voices[slot];
        if (isSlotActive (slot) && voice.note == note && voice.layer == layer && ! voice.released
            && ! voice.sustained && ! voice.fading && (best < 0 || voice.age() > voices[best].age()))
            best = slot;
    }
    return best;
}

int Synth::findFreeSlot() const noexcept
{
    for (int slot = 0; slot < kNumVoices; ++slot)
        if (! isSlotActive (slot))
            return slot;
    return -1;
}

int Synth::countHeldNotes() const noexcept
{
    int count = 0;
    for (std::uint32_t word : heldNotes)
        count += popCount (word);
    return count;
}

int Synth::highestHeldNote() const noexcept
{
    for (int note = 127; note >= 0; --note)
        if (isKeyHeld (note))
            return note;
    return -1;
}

} // namespace tulvo
