// What the plug-in plays and sends back lies inside the block, whatever
// stamps the host gave its events; a block without frames sends nothing.

#include "processor/support/TemporaryHome.h"
#include "VarnelAudioProcessor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <vector>

using tulvo::findParameterIndex;

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")

namespace
{

struct Stamped
{
    int sample;
    std::vector<int> bytes;
    bool operator== (const Stamped& o) const { return sample == o.sample && bytes == o.bytes; }
};

std::ostream& operator<< (std::ostream& out, const Stamped& m)
{
    out << m.sample << ":";
    for (int b : m.bytes)
        out << " " << b;
    return out;
}

std::vector<Stamped> messagesOf (const juce::MidiBuffer& midi)
{
    std::vector<Stamped> out;
    for (const auto m : midi)
        out.push_back ({ m.samplePosition, std::vector<int> (m.data, m.data + m.numBytes) });
    return out;
}

juce::MidiBuffer bufferOf (const std::vector<Stamped>& messages)
{
    juce::MidiBuffer midi;
    for (const auto& m : messages)
        midi.addEvent (juce::MidiMessage (m.bytes.at (0), m.bytes.at (1), m.bytes.at (2)), m.sample);
    return midi;
}

// A processor as the wrapper drives it: 48 kHz, no play head.
struct Fixture
{
    TemporaryHome home;
    VarnelAudioProcessor processor;
    juce::AudioBuffer<float> buffer { 2, 4096 };

    Fixture()
    {
        processor.setRateAndBufferSizeDetails (48000.0, 4096);
        juce::MidiBuffer none;
        process (none, 64);  // every value reaches the engine, the program's All Sound Off goes
    }

    void process (juce::MidiBuffer& midi, int frames)
    {
        buffer.setSize (2, frames, false, false, true);
        processor.processBlock (buffer, midi);
    }

    tulvo::Synth& engine() { return *processor.synth; }

    const tulvo::Voice* voiceOf (int note)
    {
        for (int slot = 0; slot < 64; ++slot)
            if (engine().isSlotActive (slot) && engine().voices[slot].note == note)
                return &engine().voices[slot];
        return nullptr;
    }
};

std::vector<int> controller7Values (const std::vector<Stamped>& messages)
{
    std::vector<int> values;
    for (const auto& m : messages)
        if (m.bytes.size() == 3 && m.bytes[0] == 0xb0 && m.bytes[1] == 7)
            values.push_back (m.bytes[2]);
    return values;
}

} // namespace

TEST (MidiInBlock, StrayStampsAreBroughtIntoTheBlockInTheirOrder)
{
    const std::vector<Stamped> sent {
        { -5, { 0xb0, 7, 1 } },
        { 10, { 0x90, 60, 100 } },
        { 511, { 0xb0, 7, 2 } },
        { 512, { 0xb0, 7, 3 } },
        { 100000, { 0x80, 60, 0 } },
    };

    {
        Fixture f;
        auto midi = bufferOf (sent);
        const auto startClock = f.engine().globals.sampleClock;
        f.process (midi, 512);

        // Before the block's start: at its first frame; at its end or beyond:
        // at its last, still after the events that came before them.
        EXPECT_EQ (messagesOf (midi), (std::vector<Stamped> { { 0, { 0xb0, 7, 1 } },
                                                             { 10, { 0x90, 60, 100 } },
                                                             { 511, { 0xb0, 7, 2 } },
                                                             { 511, { 0xb0, 7, 3 } },
                                                             { 511, { 0x80, 60, 0 } } }));
        const auto* voice = f.voiceOf (60);
        ASSERT_NE (voice, nullptr);
        EXPECT_EQ (voice->startStamp, (std::uint32_t) (startClock + 40));  // its own sample, 4 internal samples a frame
        EXPECT_TRUE (voice->released);  // the late note-off is not lost
        EXPECT_EQ (f.engine().globals.controllers[7], 3);
    }
    {
        // With the arpeggiator on, the keys go to it and the rest passes
        // through, inside the block too.
        Fixture f;
        f.processor.setParameter (findParameterIndex ("A Enabled"), 1.0f);
        auto midi = bufferOf (sent);
        f.process (midi, 512);

        const auto out = messagesOf (midi);
        for (const auto& m : out)
            EXPECT_TRUE (m.sample >= 0 && m.sample < 512) << m;
        EXPECT_EQ (controller7Values (out), (std::vector<int> { 1, 2, 3 }));
        EXPECT_TRUE (f.processor.arpeggiator->heldNotes.empty());  // the late note-off reached it
    }
}

TEST (MidiInBlock, ABlockWithoutFramesSendsNothingAndItsEventsOpenTheNextBlock)
{
    Fixture f;
    const auto controllerBefore = f.engine().globals.controllers[7];
    f.processor.pendingPitchWheel = 100;

    auto empty = bufferOf ({ { 0, { 0x90, 60, 100 } }, { 3, { 0xb0, 7, 5 } }, { 7, { 0x90, 62, 100 } } });
    f.process (empty, 0);
    EXPECT_TRUE (empty.isEmpty()) << messagesOf (empty).size();
    EXPECT_EQ (f.voiceOf (60), nullptr);
    EXPECT_EQ (f.engine().globals.controllers[7], controllerBefore);
    EXPECT_EQ (f.processor.pendingPitchWheel.load(), 100);  // the editor's request waits as well

    // The waiting events first, at frame 0 in their order, then the block's own.
    auto next = bufferOf ({ { -2, { 0x90, 64, 100 } }, { 5, { 0x80, 60, 0 } } });
    const auto startClock = f.engine().globals.sampleClock;
    f.process (next, 64);
    EXPECT_EQ (messagesOf (next), (std::vector<Stamped> { { 0, { 0x90, 60, 100 } },
                                                         { 0, { 0xb0, 7, 5 } },
                                                         { 0, { 0x90, 62, 100 } },
                                                         { 0, { 0x90, 64, 100 } },
                                                         { 0, { 0xe0, 100, 0 } },
                                                         { 5, { 0x80, 60, 0 } } }));
    for (int note : { 60, 62, 64 })
    {
        const auto* voice = f.voiceOf (note);
        ASSERT_NE (voice, nullptr) << note;
        EXPECT_EQ (voice->startStamp, (std::uint32_t) startClock) << note;
        EXPECT_EQ (voice->released, note == 60) << note;
    }
    EXPECT_EQ (f.engine().globals.controllers[7], 5);
    EXPECT_EQ (f.processor.pendingPitchWheel.load(), -1);

    // Nothing is held back twice.
    juce::MidiBuffer none;
    f.process (none, 64);
    EXPECT_TRUE (none.isEmpty());
}

// A host that sends events only in blocks without frames must not make the
// plug-in hold more and more of them: what waits is bounded.
TEST (MidiInBlock, WhatBlocksWithoutFramesLeaveWaitingIsBounded)
{
    Fixture f;
    for (int block = 0; block < 200; ++block)
    {
        juce::MidiBuffer burst;
        for (int i = 0; i < 100; ++i)
            burst.addEvent (juce::MidiMessage (0xb0, 7, i), i);
        f.process (burst, 0);
        EXPECT_TRUE (burst.isEmpty());
    }

    juce::MidiBuffer next;
    f.process (next, 64);
    const auto out = messagesOf (next);
    EXPECT_GT (out.size(), 100u);   // the first block's events all wait
    EXPECT_LT (out.size(), 1000u);  // not the 20000 sent
    EXPECT_EQ (out.front(), (Stamped { 0, { 0xb0, 7, 0 } }));  // the oldest are kept, in order
}

TEST (MidiInBlock, AKeyInABlockWithoutFramesReachesTheArpeggiator)
{
    Fixture f;
    f.processor.setParameter (findParameterIndex ("A Enabled"), 1.0f);
    juce::MidiBuffer none;
    f.process (none, 64);  // switched on

    auto key = bufferOf ({ { 0, { 0x90, 60, 90 } } });
    f.process (key, 0);
    EXPECT_TRUE (key.isEmpty());

    juce::MidiBuffer next;
    f.process (next, 1000);
    const auto out = messagesOf (next);
    EXPECT_NE (std::find (out.begin(), out.end(), Stamped { 0, { 0x90, 60, 100 } }), out.end())
        << "the first step plays the waiting key with the step's velocity";
}
