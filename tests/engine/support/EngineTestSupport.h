#pragma once

#include "synth/Synth.h"

#include <gtest/gtest.h>

#include <vector>

namespace testing_support
{

// A host that serves no waves and remembers what the engine told it.
class RecordingHost : public DrevSynth::Host
{
public:
    std::string getText (int) override { return {}; }
    tulvo::Wave* getWave (int, int) override { return nullptr; }
    void notify (int parameterIndex) override { notified.push_back (parameterIndex); }

    std::vector<int> notified;
};

// An engine built the way the processor builds it, in a zero-filled aligned block.
struct EngineFixture
{
    RecordingHost host;
    tulvo::SynthPointer synth = tulvo::createSynth (&host);

    // Starts a voice in a given slot, as a note start does.
    tulvo::Voice& start (int slot, int note, int layer = 0)
    {
        synth->startVoice (slot, note, 100, layer, 0);
        return synth->voices[slot];
    }
};

// An engine after the processor's first block of the default program at
// 44.1 kHz and 120 BPM.
struct DefaultProgramEngine : EngineFixture
{
    std::vector<int> attributes = std::vector<int> ((std::size_t) tulvo::kNumAttributes);
    std::vector<float> out = std::vector<float> (2 * 4096);

    DefaultProgramEngine()
    {
        synth->globals.sampleRate = 4.0f * 44100.0f;
        synth->globals.sixteenthsPerSecond = 8.0f;
        for (int i = 0; i < tulvo::kNumAttributes; ++i)
            attributes[(std::size_t) i] = tulvo::attributeDescriptors[i]->defaultValue;
        synth->setAttributes (attributes.data());
        for (int i = 0; i < tulvo::kNumParameters; ++i)
            synth->setParameter (i, tulvo::parameterDescriptors[i]->defaultValue);
        render (1);
    }

    void set (const char* parameter, int value) { synth->setParameter (tulvo::findParameterIndex (parameter), value); }

    void setAttribute (const char* attribute, int value)
    {
        attributes[(std::size_t) tulvo::findAttributeIndex (attribute)] = value;
        synth->setAttributes (attributes.data());
    }

    void render (int frames) { synth->render (out.data(), frames); }

    // The newest voice of a note just played.
    tulvo::Voice& play (int note, int velocity = 100)
    {
        synth->noteOn (note, velocity);
        for (int slot = tulvo::kNumVoices - 1; slot >= 0; --slot)
            if (synth->isSlotActive (slot) && synth->voices[slot].note == note && ! synth->voices[slot].fading)
                return synth->voices[slot];
        ADD_FAILURE() << "no voice for note " << note;
        return synth->voices[0];
    }
};

// Counts heap allocations on this thread while a scope is alive.
class AllocationCounter
{
public:
    AllocationCounter();
    ~AllocationCounter();
    long count() const;
};

} // namespace testing_support
