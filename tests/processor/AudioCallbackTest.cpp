/*
 * Drives a real processor through its audio callback and checks what reaches the engine, what goes
 * back in the MIDI buffer and what lands in the audio buffer. The tests of the sub-block walk need
 * no processor: they record the cuts as a list of frame counts. The others build a fixture, set
 * parameters, attributes or pending editor requests, call process() one block at a time and then
 * read the engine's state directly. State carries over from block to block, so the order of the
 * process() calls is part of each test. The first block sends every value, which is why several
 * tests run an empty one before they change anything.
 */
#include "processor/support/TemporaryHome.h"
#include "SubBlockWalk.h"
#include "VarnelAudioProcessor.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <vector>
#include <xmmintrin.h>

using tulvo::findParameterIndex;

namespace
{

// Runs the walk with a recorder in place of an engine and returns the length of each sub-block.
// With `applied` given, each event leaves one number, its stamp times 1000 plus the frame reached
// so far: an event stamped 5 and applied at frame 5 gives 5005. The code stays readable only while
// positions are below 1000.
std::vector<int> subBlocks (const juce::MidiBuffer& midi, int frames, std::vector<int>* applied = nullptr)
{
    std::vector<int> counts;
    int position = 0;
    walkSubBlocks (
        midi, frames, 256,
        [&] (const juce::MidiMessageMetadata& e) {
            if (applied != nullptr)
                applied->push_back (e.samplePosition * 1000 + position);
        },
        [&] (int index, int count) {
            // The walk must hand out sub-blocks without gap or overlap, so each start has to equal
            // the sum of the counts before it.
            EXPECT_EQ (index, position);
            counts.push_back (count);
            position += count;
        });
    return counts;
}

juce::MidiBuffer eventsAt (std::initializer_list<int> stamps)
{
    juce::MidiBuffer midi;
    for (int stamp : stamps)
        midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), stamp);
    return midi;
}

// A processor as the wrapper drives it: 48 kHz, no play head.
struct CallbackFixture
{
    TemporaryHome home;
    VarnelAudioProcessor processor;
    juce::AudioBuffer<float> buffer { 2, 4096 };

    // Only the rate and the block size are set; the fixture never calls prepareToPlay, so the
    // callback has to pick up the rate from these.
    CallbackFixture() { processor.setRateAndBufferSizeDetails (48000.0, 4096); }

    // The buffer is taken by reference because the callback rewrites it: tests that check what the
    // host gets back read the same object afterwards.
    void process (juce::MidiBuffer& midi, int frames = 64)
    {
        // The last argument keeps the allocation when a block is smaller, so changing the size
        // does not mean new memory each time. Old samples are not cleared.
        buffer.setSize (2, frames, false, false, true);
        processor.processBlock (buffer, midi);
    }

    // Puts all messages at sample 0. A MidiBuffer keeps equal stamps in the order they were added,
    // so the list order is the order of arrival. The buffer is local, so anything written back is
    // dropped.
    void process (std::initializer_list<juce::MidiMessage> messages)
    {
        juce::MidiBuffer midi;
        for (const auto& m : messages)
            midi.addEvent (m, 0);
        process (midi);
    }

    tulvo::Synth& engine() { return *processor.synth; }
};

// The setter is bound as a plain function, which cannot capture, so its count lives out here. A
// test has to reset it before its first block.
int setterCalls = 0;
void countingSetter (tulvo::Synth&, int) { ++setterCalls; }

} // namespace

TEST (SubBlockWalk, CutsAt256FramesAndAtEveryEvent)
{
    // 1000 frames are three full sub-blocks, 768 frames, and a rest of 232.
    EXPECT_EQ (subBlocks ({}, 1000), (std::vector<int> { 256, 256, 256, 232 }));
    // An event restarts the 256-frame count: cuts fall at 10, 266, 300, 556 and 600. The cut at
    // 266 is 256 after the event at 10, not at a multiple of 256.
    EXPECT_EQ (subBlocks (eventsAt ({ 10, 300 }), 600), (std::vector<int> { 10, 256, 34, 256, 44 }));
    EXPECT_EQ (subBlocks ({}, 1), (std::vector<int> { 1 }));
    EXPECT_TRUE (subBlocks ({}, 0).empty());

    // Each event is applied at the start of the sub-block that begins at it;
    // two events stamped alike both before that sub-block, in buffer order.
    std::vector<int> applied;
    // The late events count at frame 599, so the walk stops there: 5, 261, 517, 599, and one last
    // frame after them. The event at 0 makes no empty sub-block.
    EXPECT_EQ (subBlocks (eventsAt ({ 0, 5, 5, 600, 700 }), 600, &applied), (std::vector<int> { 5, 256, 256, 82, 1 }));
    // 600 and 700 lie beyond the block: they count at its last frame, in order.
    EXPECT_EQ (applied, (std::vector<int> { 0, 5005, 5005, 600599, 700599 }));
}

TEST (AudioCallback, MidiTable)
{
    CallbackFixture f;
    juce::MidiBuffer none;
    f.process (none);  // first block: every value goes to the engine

    f.process ({ juce::MidiMessage::pitchWheel (1, 0) });
    EXPECT_EQ (f.engine().globals.pitchBend, -1.0f);
    EXPECT_EQ (f.processor.lastPitchWheel, 0);
    f.process ({ juce::MidiMessage::pitchWheel (3, 8192) });
    EXPECT_EQ (f.engine().globals.pitchBend, 0.0f);
    // The centre is 8192, with 8192 steps below it but only 8191 above. Both ends must still be
    // exact: dividing by 8192 on both sides would end at 0.99988 here.
    f.process ({ juce::MidiMessage::pitchWheel (16, 16383) });
    EXPECT_EQ (f.engine().globals.pitchBend, 1.0f);
    EXPECT_EQ (f.processor.lastPitchWheel, 16383);

    f.process ({ juce::MidiMessage::channelPressureChange (2, 127) });
    EXPECT_EQ (f.engine().globals.pressure, 1.0f);

    f.process ({ juce::MidiMessage::controllerEvent (1, 1, 77), juce::MidiMessage::controllerEvent (9, 74, 12) });
    EXPECT_EQ (f.processor.lastModWheel, 77);
    EXPECT_EQ (f.engine().globals.controllers[1], 77);
    EXPECT_EQ (f.engine().globals.controllers[74], 12);

    f.process ({ juce::MidiMessage::controllerEvent (1, 64, 100) });
    EXPECT_TRUE (f.engine().globals.sustain);
    f.process ({ juce::MidiMessage::controllerEvent (1, 64, 10) });
    EXPECT_FALSE (f.engine().globals.sustain);

    // Program changes wait for the editor, only on channel 1; the last wins.
    f.process ({ juce::MidiMessage::programChange (2, 9) });
    // -1 stands for no request, since 0 is a valid program number.
    EXPECT_EQ (f.processor.pendingProgramChange.load(), -1);
    f.process ({ juce::MidiMessage::programChange (1, 9), juce::MidiMessage::programChange (1, 12) });
    EXPECT_EQ (f.processor.pendingProgramChange.load(), 12);
}

TEST (AudioCallback, NotesReachTheEngineAtTheirSample)
{
    CallbackFixture f;
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 10);
    midi.addEvent (juce::MidiMessage::noteOn (1, 64, (juce::uint8) 90), 300);
    // This is the engine's first block, so the start stamps below count from its beginning.
    f.process (midi, 600);

    const auto& engine = f.engine();
    ASSERT_TRUE (engine.isSlotActive (0));
    ASSERT_TRUE (engine.isSlotActive (1));
    EXPECT_EQ (engine.voices[0].note, 60);
    EXPECT_EQ (engine.voices[0].startStamp, 40u);  // 4 internal samples per host frame
    // Frame 300 times 4. The note starts in a later sub-block than the first one, so this also
    // shows that the engine's clock advances between sub-blocks.
    EXPECT_EQ (engine.voices[1].startStamp, 1200u);
    EXPECT_EQ (engine.voices[1].velocity, 90);
    EXPECT_TRUE (engine.isKeyHeld (60));
}

TEST (AudioCallback, VelocityZeroOnAnyChannelReleasesEveryLayer)
{
    CallbackFixture f;
    // Set before the first block, and the note in that same block must already have three layers:
    // attributes have to reach the engine before the block's events do.
    f.processor.setAttribute (tulvo::findAttributeIndex ("Unison Voices"), 3);
    f.process ({ juce::MidiMessage::noteOn (1, 50, (juce::uint8) 100) });
    ASSERT_EQ (f.engine().countVoices(), 3);

    // By MIDI convention a note-on with velocity 0 is a note-off. It arrives on channel 5 for a
    // key pressed on channel 1, and must still find it.
    f.process ({ juce::MidiMessage::noteOn (5, 50, (juce::uint8) 0) });
    for (int slot = 0; slot < 3; ++slot)
        EXPECT_TRUE (f.engine().voices[slot].released) << slot;
    EXPECT_FALSE (f.engine().isKeyHeld (50));
}

TEST (AudioCallback, AllSoundOffAndAllNotesOff)
{
    CallbackFixture f;
    f.process ({ juce::MidiMessage::noteOn (1, 50, (juce::uint8) 100), juce::MidiMessage::noteOn (1, 52, (juce::uint8) 100) });
    // Controller 123 only releases the voices, which may go on sounding; controller 120 below must
    // leave no slot active by the end of its block.
    f.process ({ juce::MidiMessage::controllerEvent (4, 123, 0) });
    EXPECT_TRUE (f.engine().voices[0].released);
    EXPECT_TRUE (f.engine().voices[1].released);
    f.process ({ juce::MidiMessage::controllerEvent (4, 120, 0) });
    EXPECT_EQ (f.engine().countActiveSlots(), 0);
}

TEST (AudioCallback, EditorRequestsBecomeMidiAtSampleZeroAndGoBackToTheHost)
{
    CallbackFixture f;
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 1), 0);
    // 0 is a real wheel position, so "nothing pending" is -1 for the two wheels, while the All
    // Sound Off request is a flag that rests at 0.
    f.processor.pendingPitchWheel = 0;
    f.processor.pendingModWheel = 99;
    f.processor.pendingAllSoundOff = 1;
    f.process (midi);

    std::vector<std::vector<int>> messages;
    for (const auto metadata : midi)
    {
        EXPECT_EQ (metadata.samplePosition, 0);
        messages.emplace_back (metadata.data, metadata.data + metadata.numBytes);
    }
    // The order matters: All Sound Off goes ahead of the host's own messages and the wheels after
    // them. Behind the note, it would have silenced it.
    EXPECT_EQ (messages, (std::vector<std::vector<int>> { { 0xb0, 120, 0 }, { 0x90, 60, 1 }, { 0xe0, 0, 0 }, { 0xb0, 1, 99 } }));
    EXPECT_EQ (f.processor.pendingPitchWheel.load(), -1);
    EXPECT_EQ (f.processor.pendingModWheel.load(), -1);
    EXPECT_EQ (f.processor.pendingAllSoundOff.load(), 0);
    EXPECT_EQ (f.engine().countActiveSlots(), 1);  // the All Sound Off came before the note
}

TEST (AudioCallback, EveryChangedValueIsPushedOnce)
{
    CallbackFixture f;
    const int cutoff = findParameterIndex ("Resonance 2");
    // Bound before the first block, so that the push of all values is counted too.
    f.engine().bindSynthParameter (cutoff, countingSetter, nullptr);
    juce::MidiBuffer none;

    setterCalls = 0;
    f.process (none);
    EXPECT_EQ (setterCalls, 1);  // the first block sends everything
    f.process (none);
    EXPECT_EQ (setterCalls, 1);

    f.processor.setParameter (cutoff, 0.5f);
    f.process (none);
    f.process (none);
    EXPECT_EQ (setterCalls, 2);

    // A host's -1.0 arrives as 0, a change like any other; a NaN changes nothing.
    f.processor.setParameter (cutoff, -1.0f);
    f.process (none);
    EXPECT_EQ (setterCalls, 3);
    // NaN compares unequal even to itself, so a plain "has it changed" test would push it again at
    // every block. Two blocks are run to catch that.
    f.processor.setParameter (cutoff, std::nanf (""));
    f.process (none);
    f.process (none);
    EXPECT_EQ (setterCalls, 3);

    // Defaults ask for everything again.
    f.processor.setProgramDefaults (f.processor.programs[0].values);
    f.process (none);
    EXPECT_EQ (setterCalls, 4);
    EXPECT_EQ (f.engine().globals.bindings[(size_t) cutoff]->value, 0);
}

TEST (AudioCallback, AttributesGoOverAllAtOnceWhenAnyChanged)
{
    CallbackFixture f;
    juce::MidiBuffer none;
    f.process (none);
    EXPECT_EQ (f.engine().maxVoices, 16);

    f.processor.setAttribute (tulvo::findAttributeIndex ("Polyphony"), 3);
    f.processor.setAttribute (tulvo::findAttributeIndex ("Unison Voices"), 5);
    f.process (none);
    EXPECT_EQ (f.engine().maxVoices, 3);
    // An attribute value of 5 for "Unison Voices" is what turns this on.
    EXPECT_TRUE (f.engine().globals.sevenSaw);
}

TEST (AudioCallback, RateTempoAndTheCallersFloatingPointModes)
{
    CallbackFixture f;
    juce::MidiBuffer none;
    const unsigned int before = _mm_getcsr();
    // 0x8040 holds the two MXCSR bits for flush-to-zero (0x8000) and denormals-are-zero (0x0040).
    // Both are cleared so that a callback leaving them on would show.
    _mm_setcsr (before & ~0x8040u);
    const unsigned int callers = _mm_getcsr();
    f.process (none);
    // Compares the whole register, including the sticky exception flags that rendering may raise.
    // The callback must therefore put back the saved value, not just clear its two bits.
    EXPECT_EQ (_mm_getcsr(), callers);
    _mm_setcsr (before);

    EXPECT_EQ (f.engine().globals.sampleRate, 192000.0f);
    // 120 beats a minute are 2 a second, at 4 sixteenths each.
    EXPECT_EQ (f.engine().globals.sixteenthsPerSecond, 8.0f);  // no play head: 120 BPM
    EXPECT_EQ (f.processor.positionInfo.bpm, 120.0);

    f.processor.setRateAndBufferSizeDetails (44100.7, 512);
    f.process (none);
    // The rate's fraction is dropped before the multiplication: 44100 * 4 = 176400, where 44100.7
    // * 4 would be 176402.8.
    EXPECT_EQ (f.engine().globals.sampleRate, 176400.0f);
}

TEST (AudioCallback, EveryBlockSizeRendersFiniteAudio)
{
    CallbackFixture f;
    for (double rate : { 44100.0, 48000.0, 96000.0 })
    {
        f.processor.setRateAndBufferSizeDetails (rate, 4096);
        // Every size up to 300, which covers both sides of the 256-frame cut, then steps of 37;
        // the last size is 4074.
        for (int frames = 1; frames <= 4096; frames += (frames < 300 ? 1 : 37))
        {
            juce::MidiBuffer midi;
            midi.addEvent (juce::MidiMessage::noteOn (1, 36 + frames % 60, (juce::uint8) 100), frames / 2);
            // While sizes grow by one, this releases the key started 30 blocks earlier: at 40
            // frames key 76 starts and key 46, from the 10-frame block, ends. Many notes thus
            // overlap.
            midi.addEvent (juce::MidiMessage::noteOff (1, 36 + (frames + 30) % 60), frames - 1);
            f.process (midi, frames);
            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < frames; ++i)
                    ASSERT_TRUE (std::isfinite (f.buffer.getSample (channel, i))) << frames;
        }
    }
    f.process ({ juce::MidiMessage::controllerEvent (1, 120, 0) });
}

// Every effect on at its extremes, long notes in every range: the plug-in's
// output stays finite and within full scale (the limiter's ceiling).
TEST (AudioCallback, EveryEffectAtItsExtremesStaysFiniteAndWithinFullScale)
{
    for (bool top : { false, true })
    {
        CallbackFixture f;
        auto& values = f.processor.programs[0].values;
        for (const char* name : { "Enable Chorus", "Enable Delay", "Enable Distortion", "Enable Limiter", "DC Blocker" })
            values.attributes[tulvo::findAttributeIndex (name)] = 1;
        values.attributes[tulvo::findAttributeIndex ("Unison Voices")] = top ? 4 : 5;
        for (const char* name : { "Distortion Mix", "Distortion Amount", "Distortion Tone", "Chorus Mix", "Chorus Depth",
                                  "Chorus Frequency", "Delay Mix", "Delay Feedback", "Delay Left", "Delay Right", "Master",
                                  "Limit Release", "Limit Look Ahead", "Resonance", "Drive", "Level", "W3 Level" })
            f.processor.setParameter (findParameterIndex (name), top ? 1.0f : 0.0f);
        // Has to follow the loop, which has just set these two to 0 in the pass where `top` is
        // false.
        f.processor.setParameter (findParameterIndex ("Master"), 1.0f);
        f.processor.setParameter (findParameterIndex ("Delay Feedback"), 1.0f);

        for (int type = 0; type <= 8; ++type)
        {
            // Aims at the middle of one of nine equal bands, away from the rounding at their
            // edges: type 0 gives 0.056, type 8 gives 0.944.
            f.processor.setParameter (findParameterIndex ("Distortion Type"), ((float) type + 0.5f) / 9.0f);
            juce::MidiBuffer midi;
            for (int note : { 24, 48, 60, 72, 96, 120 })
                midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 127), 0);
            for (int block = 0; block < 40; ++block)
            {
                f.process (midi, 1024);
                // The same buffer is used for all 40 blocks; without this the notes could be
                // struck again in each.
                midi.clear();
                for (int channel = 0; channel < 2; ++channel)
                    for (int i = 0; i < 1024; ++i)
                    {
                        const float sample = f.buffer.getSample (channel, i);
                        ASSERT_TRUE (std::isfinite (sample)) << "type " << type;
                        ASSERT_LE (std::fabs (sample), 1.0f) << "type " << type << " block " << block;
                    }
            }
            juce::MidiBuffer off;
            off.addEvent (juce::MidiMessage::controllerEvent (1, 123, 0), 0);
            f.process (off, 64);
        }
    }
}

namespace
{
// Bytes are held as ints so that a message compares directly with a braced list of numbers.
struct Stamped
{
    int sample;
    std::vector<int> bytes;
    bool operator== (const Stamped& o) const { return sample == o.sample && bytes == o.bytes; }
};

// `offset` is the frame at which the block began; adding it turns stamps within a block into
// positions on one timeline.
std::vector<Stamped> messagesOf (const juce::MidiBuffer& midi, int offset = 0)
{
    std::vector<Stamped> out;
    for (const auto m : midi)
        out.push_back ({ m.samplePosition + offset, std::vector<int> (m.data, m.data + m.numBytes) });
    return out;
}
} // namespace

// With "A Enabled" on the block's keys go to the arpeggiator, whose notes
// replace them at its steps: the default pattern plays the held chord on
// steps 0, 2, 4 and 6 of sixteenths, 6000 samples apart at 120 BPM and 48 kHz.
TEST (AudioCallback, TheArpeggiatorPlaysTheHeldKeysOnItsSteps)
{
    CallbackFixture f;
    f.processor.setParameter (findParameterIndex ("A Enabled"), 1.0f);

    juce::MidiBuffer keys;
    keys.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 90), 0);
    f.process (keys, 1000);

    const auto first = messagesOf (keys);
    ASSERT_FALSE (first.empty());
    EXPECT_EQ (first.front(), (Stamped { 0, { 0xb0, 123, 0 } }));  // switched on: All Notes Off
    EXPECT_EQ (std::find (first.begin(), first.end(), Stamped { 0, { 0x90, 60, 90 } }), first.end())
        << "the key itself goes to the arpeggiator, not on";
    EXPECT_NE (std::find (first.begin(), first.end(), Stamped { 0, { 0x90, 60, 100 } }), first.end())
        << "the first step plays it with the step's velocity";

    std::vector<int> noteOnSamples;
    for (const auto& m : first)
        if ((m.bytes[0] & 0xf0) == 0x90 && m.bytes[2] > 0)
            noteOnSamples.push_back (m.sample);
    // The block above has already used frames 0 to 999.
    int position = 1000;
    for (int block = 0; block < 45; ++block)
    {
        juce::MidiBuffer none;
        if (block == 2)
            none.addEvent (juce::MidiMessage::controllerEvent (1, 1, 50), 300);
        f.process (none, 1000);
        if (block == 2)
        {
            const auto passed = messagesOf (none);
            EXPECT_NE (std::find (passed.begin(), passed.end(), Stamped { 300, { 0xb0, 1, 50 } }), passed.end())
                << "other messages pass through at their sample";
        }
        for (const auto& m : messagesOf (none, position))
            if ((m.bytes[0] & 0xf0) == 0x90 && m.bytes[2] > 0)
                noteOnSamples.push_back (m.sample);
        position += 1000;
    }
    // Two steps are 12000 frames. The 46 blocks end at frame 46000, before the next even step at
    // 48000, so exactly four notes are due.
    EXPECT_EQ (noteOnSamples, (std::vector<int> { 0, 12000, 24000, 36000 }));
    EXPECT_GT (f.engine().countActiveSlots(), 0);

    // Switched off: All Notes Off once more, and keys reach the engine again.
    f.processor.setParameter (findParameterIndex ("A Enabled"), 0.0f);
    juce::MidiBuffer off;
    f.process (off, 64);
    // The whole buffer must be this single message, so no separate note-off for an arpeggiator
    // note may appear beside it.
    EXPECT_EQ (messagesOf (off), (std::vector<Stamped> { { 0, { 0xb0, 123, 0 } } }));
}

// The editor shows the step the last block left, posted by the audio thread;
// -1 while the arpeggiator is off, also right after it was switched off.
TEST (AudioCallback, TheArpeggiatorsStepIsPostedForTheEditorAtEveryBlock)
{
    CallbackFixture f;
    EXPECT_EQ (f.processor.getArpeggiatorStep(), -1);
    f.processor.setParameter (findParameterIndex ("A Enabled"), 1.0f);

    juce::MidiBuffer keys;
    keys.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 90), 0);
    f.process (keys, 1000);
    EXPECT_EQ (f.processor.getArpeggiatorStep(), f.processor.arpeggiator->displayStep());
    // A step lasts 6000 frames, so after 1000 it is still the first.
    EXPECT_EQ (f.processor.getArpeggiatorStep(), 0);

    std::vector<int> steps;
    for (int block = 0; block < 30; ++block)
    {
        juce::MidiBuffer none;
        f.process (none, 1000);
        steps.push_back (f.processor.getArpeggiatorStep());
    }
    // By now 31000 frames have passed, more than five steps.
    EXPECT_GT (*std::max_element (steps.begin(), steps.end()), 0);

    f.processor.setParameter (findParameterIndex ("A Enabled"), 0.0f);
    juce::MidiBuffer off;
    f.process (off, 64);
    EXPECT_EQ (f.processor.getArpeggiatorStep(), -1);
}

// The output scale: the host's samples are the engine's +-32768-scale
// frames times 2^-15, nothing more. Two processors in the same state, one
// driven by the callback, the other's engine rendered directly.
TEST (AudioCallback, TheHostHearsTheEngineTimesTwoToTheMinusFifteen)
{
    CallbackFixture a, b;
    for (CallbackFixture* f : { &a, &b })
    {
        f->process ({ juce::MidiMessage::noteOn (1, 57, (juce::uint8) 127) });
        // Both processors need the same history up to here, so that their engines stand at the
        // same point of the note.
        for (int block = 0; block < 20; ++block)
        {
            juce::MidiBuffer none;
            f->process (none, 64);
        }
    }

    juce::MidiBuffer none;
    // 64 frames without events make one sub-block, so the engine in `a` is asked for the same
    // stretch as the direct call below.
    a.process (none, 64);
    // The engine writes left and right interleaved: frame i is at 2 * i and 2 * i + 1.
    std::vector<float> engineFrames (2 * 64);
    const unsigned int callerModes = _mm_getcsr();
    _mm_setcsr (callerModes | 0x8040u);  // flush-to-zero and denormals-are-zero, as the callback runs
    b.engine().render (engineFrames.data(), 64);
    _mm_setcsr (callerModes);

    double peak = 0.0;
    for (int i = 0; i < 64; ++i)
    {
        // Exact equality is fair here: the factor is a power of two, which changes a float's
        // exponent and not its digits.
        ASSERT_EQ (a.buffer.getSample (0, i), engineFrames[(std::size_t) (2 * i)] * (1.0f / 32768.0f)) << i;
        ASSERT_EQ (a.buffer.getSample (1, i), engineFrames[(std::size_t) (2 * i + 1)] * (1.0f / 32768.0f)) << i;
        peak = std::max (peak, (double) std::fabs (a.buffer.getSample (0, i)));
    }
    // Two silent outputs would also be equal; this makes sure the note was sounding.
    EXPECT_GT (peak, 0.01);
}
