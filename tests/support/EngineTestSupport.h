#pragma once

#include "Synth.h"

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

// Counts heap allocations on this thread while a scope is alive.
class AllocationCounter
{
public:
    AllocationCounter();
    ~AllocationCounter();
    long count() const;
};

} // namespace testing_support
