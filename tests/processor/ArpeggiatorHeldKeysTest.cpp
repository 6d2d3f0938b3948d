// The keys the arpeggiator holds, seen through the audio callback: a burst of
// note-ons of one held key, and a host's panic (All Notes Off, All Sound Off).

#include "processor/support/MallocCounter.h"
#include "processor/support/TemporaryHome.h"
#include "ParameterNormalisation.h"
#include "VarnelAudioProcessor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

using tulvo::findParameterIndex;

namespace
{

// A processor with the arpeggiator on, fed as JUCE's VST wrapper feeds it:
// one MIDI buffer for the plug-in's life, 2048 bytes reserved, cleared
// before every block's events go in.
struct ArpHost
{
    TemporaryHome home;
    VarnelAudioProcessor processor;
    juce::AudioBuffer<float> buffer { 2, 4096 };
    juce::MidiBuffer midi;

    explicit ArpHost (double rate)
    {
        processor.setRateAndBufferSizeDetails (rate, 4096);
        midi.ensureSize (2048);
        set ("A Enabled", 1);
    }

    void set (const char* name, int value)
    {
        const int index = findParameterIndex (name);
        processor.setParameter (index, normalizeParameter (value, *tulvo::parameterDescriptors[index]));
    }

    // Renders one block of `frames` with the events already in midi, leaves
    // there what goes back to the host, and returns the block's peak.
    float process (int frames)
    {
        buffer.setSize (2, frames, false, false, true);
        processor.processBlock (buffer, midi);
        float peak = 0.0f;
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < frames; ++i)
                peak = std::max (peak, std::fabs (buffer.getSample (channel, i)));
        return peak;
    }

    // A block without events from the host.
    float processSilence (int frames)
    {
        midi.clear();
        return process (frames);
    }
};

int noteOnsIn (const juce::MidiBuffer& midi)
{
    int count = 0;
    for (const auto m : midi)
        count += m.getMessage().isNoteOn() ? 1 : 0;
    return count;
}

} // namespace

// 128 note-ons of key 60 at frames 0, 4, ..., 508 of a 512-frame block, no
// note-off, block after block: the arpeggiator holds one key, so no sample
// gets more than one note-on of it, in any mode under either key trigger,
// and the callback allocates nothing once the host's buffer has its size.
TEST (ArpeggiatorHeldKeys, ABurstOfOneKeyIsOneKey)
{
    for (int mode = 0; mode <= 9; ++mode)
        for (int trigger : { 1, 2 })
        {
            const std::string name = "mode " + std::to_string (mode) + " trigger " + std::to_string (trigger);
            ArpHost host (44100.0);
            host.set ("A Mode", mode);
            host.set ("A Trigger", trigger);

            long allocations = 0;
            for (int block = 0; block < 6; ++block)
            {
                host.midi.clear();
                for (int i = 0; i < 128; ++i)
                    host.midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 4 * i);

                {
                    MallocCounter counter;
                    host.process (512);
                    // The first blocks may still grow the two MIDI buffers
                    // the callback and the host trade.
                    if (block >= 2)
                        allocations += counter.count();
                }

                std::map<int, int> onsAt;
                for (const auto m : host.midi)
                    if (m.getMessage().isNoteOn())
                        ++onsAt[m.samplePosition];
                for (const auto& [sample, count] : onsAt)
                    ASSERT_LE (count, 1) << name << " block " << block << " sample " << sample;
                ASSERT_EQ (host.processor.arpeggiator->heldNotes.size(), 1) << name;
            }
            EXPECT_EQ (allocations, 0) << name;
        }
}

// All Notes Off and All Sound Off from the host reach the engine and go back
// to the host as ever, and also let go of every key the arpeggiator holds,
// the pedal's ones too: its sounding notes get their note-offs, and a few
// seconds on there is silence.
TEST (ArpeggiatorHeldKeys, AHostsPanicStopsTheArpeggio)
{
    struct Case { int controller; bool pedal; int trigger; };
    const Case cases[] = {
        { 123, false, 1 }, { 120, false, 1 }, { 123, true, 1 }, { 120, true, 2 }, { 123, false, 0 },
    };
    for (const auto& c : cases)
    {
        const std::string name = "controller " + std::to_string (c.controller) + (c.pedal ? " with pedal" : "")
                                 + " trigger " + std::to_string (c.trigger);
        ArpHost host (48000.0);
        host.set ("A Trigger", c.trigger);
        host.set ("A Mode", 1);    // up
        host.set ("A Length", 127);  // a step's note lasts its whole step

        host.midi.clear();
        if (c.pedal)
            host.midi.addEvent (juce::MidiMessage::controllerEvent (1, 64, 127), 0);
        host.midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
        host.midi.addEvent (juce::MidiMessage::noteOn (1, 67, (juce::uint8) 100), 0);
        if (c.pedal)
            host.midi.addEvent (juce::MidiMessage::noteOff (1, 67), 10);
        host.process (1000);
        float before = 0.0f;
        for (int block = 0; block < 12; ++block)  // the step at 12000 sounds at the panic
            before = std::max (before, host.processSilence (1000));
        ASSERT_GT (before, 0.01f) << name << ": the arpeggio plays";

        host.midi.clear();
        host.midi.addEvent (juce::MidiMessage::controllerEvent (1, c.controller, 0), 100);
        host.process (1000);
        EXPECT_TRUE (host.processor.arpeggiator->heldNotes.empty()) << name;
        EXPECT_TRUE (host.processor.arpeggiator->soundingNotes.empty()) << name;

        // The host hears the controller at its sample, and a note-off for
        // every note the arpeggiator left sounding.
        std::map<int, int> sounding;
        bool controllerSeen = false;
        for (const auto m : host.midi)
        {
            const auto message = m.getMessage();
            if (message.isController() && message.getControllerNumber() == c.controller)
            {
                controllerSeen = true;
                EXPECT_EQ (m.samplePosition, 100) << name;
            }
            if (message.isNoteOn())
                ++sounding[message.getNoteNumber()];
            else if (message.isNoteOff())
                --sounding[message.getNoteNumber()];
        }
        EXPECT_TRUE (controllerSeen) << name;
        int noteOffsAtPanic = 0;
        for (const auto m : host.midi)
            noteOffsAtPanic += m.getMessage().isNoteOff() && m.samplePosition == 100 ? 1 : 0;
        EXPECT_EQ (noteOffsAtPanic, 1) << name << ": one note of the up pattern was sounding";

        int noteOnsAfter = 0;
        float after = 0.0f;
        for (int block = 0; block < 192; ++block)  // four seconds
        {
            after = host.processSilence (1000);
            noteOnsAfter += noteOnsIn (host.midi);
        }
        EXPECT_EQ (noteOnsAfter, 0) << name;
        EXPECT_LT (after, 1.0e-4f) << name << ": four seconds on";
    }
}

// The All Sound Off the editor asks for after a program change silences the
// old sound only: the keys still down go on playing the arpeggio. So does
// the All Notes Off of the switch-on block, which keys of that block outlive.
TEST (ArpeggiatorHeldKeys, TheCallbacksOwnAllSoundOffAndAllNotesOffKeepTheKeys)
{
    ArpHost host (48000.0);
    host.set ("A Mode", 1);  // up
    host.midi.clear();
    host.midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    host.process (1000);
    EXPECT_EQ (host.processor.arpeggiator->heldNotes.size(), 1);
    EXPECT_EQ (noteOnsIn (host.midi), 1);

    host.processor.pendingAllSoundOff = 1;
    host.processSilence (1000);
    EXPECT_EQ (host.processor.arpeggiator->heldNotes.size(), 1);
    int noteOns = 0;
    for (int block = 0; block < 40; ++block)  // steps at 12000, 24000, 36000
    {
        host.processSilence (1000);
        noteOns += noteOnsIn (host.midi);
    }
    EXPECT_EQ (noteOns, 3);
}

// Every key held and struck again at every step: one tick writes a note-off
// and a note-on for each of the 128 keys, which the callback's buffers were
// reserved for. The host's buffer is large here, so any allocation would be
// the callback's own.
TEST (ArpeggiatorHeldKeys, AChordOfEveryKeyAllocatesNothing)
{
    ArpHost host (48000.0);
    host.midi.ensureSize (1 << 16);
    host.set ("A Mode", 0);      // chord
    host.set ("A Length", 127);  // each note ends on the tick the next begins
    for (const char* step : { "A V00", "A V01", "A V02", "A V03" })
        host.set (step, 100);

    long allocations = 0;
    int noteOns = 0;
    for (int block = 0; block < 20; ++block)
    {
        host.midi.clear();
        if (block == 0)
            for (int key = 0; key < 128; ++key)
                host.midi.addEvent (juce::MidiMessage::noteOn (1, key, (juce::uint8) 100), 0);
        MallocCounter counter;
        host.process (1000);
        if (block > 0)  // the first block also takes every parameter
            allocations += counter.count();
        noteOns += noteOnsIn (host.midi);
    }
    EXPECT_EQ (noteOns, 4 * 128);  // steps at 0, 6000, 12000 and 18000
    EXPECT_EQ (allocations, 0);
}
