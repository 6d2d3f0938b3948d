// The MIDI the audio callback hands back while the arpeggiator runs, byte
// for byte: busy blocks of held chords, glides, lane controllers, pedal,
// pass-through messages and a panic must give exactly the buffers they gave
// when every event was placed with MidiBuffer::addEvent, and each buffer
// must be one addEvent itself would build from its events.

#include "processor/support/MallocCounter.h"
#include "processor/support/TemporaryHome.h"
#include "ParameterNormalisation.h"
#include "VarnelAudioProcessor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

using tulvo::findParameterIndex;

namespace
{

struct Setting
{
    const char* name;
    int value;
};

struct Busy
{
    const char* name;
    std::vector<Setting> settings;
    std::uint64_t digest;   // of every block's returned buffer, in order
};

// Deterministic noise for the blocks' events.
class Lcg
{
public:
    int below (int n) noexcept
    {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return (int) ((state >> 33) % (std::uint64_t) n);
    }

private:
    std::uint64_t state = 0x2545f4914f6cdd1dull;
};

void mixInto (std::uint64_t& digest, const juce::uint8* bytes, int size)
{
    for (int i = 0; i < size; ++i)
    {
        digest ^= bytes[i];
        digest *= 1099511628211ull;
    }
}

// What addEvent gives for the same events in the same order.
juce::MidiBuffer rebuiltWithAddEvent (const juce::MidiBuffer& midi)
{
    juce::MidiBuffer copy;
    for (const auto m : midi)
        copy.addEvent (m.data, m.numBytes, m.samplePosition);
    return copy;
}

bool sameBytes (const juce::MidiBuffer& a, const juce::MidiBuffer& b)
{
    return a.data.size() == b.data.size()
           && std::equal (a.data.begin(), a.data.end(), b.data.begin());
}

// Runs the case's blocks and returns the digest of what came back; counts
// the events and, once the buffers have grown, the callback's allocations.
std::uint64_t runBusyBlocks (const Busy& c, int& eventsBack, long& allocations)
{
    TemporaryHome home;
    VarnelAudioProcessor processor;
    constexpr int kFrames = 512;
    processor.setRateAndBufferSizeDetails (44100.0, kFrames);
    juce::AudioBuffer<float> buffer (2, kFrames);
    juce::MidiBuffer midi;
    midi.ensureSize (2048);

    const auto set = [&processor] (const char* name, int value) {
        const int index = findParameterIndex (name);
        processor.setParameter (index, normalizeParameter (value, *tulvo::parameterDescriptors[index]));
    };
    set ("A Enabled", 1);
    for (const auto& s : c.settings)
        set (s.name, s.value);

    Lcg noise;
    std::uint64_t digest = 14695981039346656037ull;
    eventsBack = 0;
    allocations = 0;
    int nextKey = 0;
    for (int block = 0; block < 24; ++block)
    {
        midi.clear();
        int sample = 0;
        // 128 keys in turn, in runs of events on one sample as well as
        // spread ones.
        for (int i = 0; i < 128; ++i)
        {
            sample = std::min (kFrames - 1, sample + noise.below (3) * noise.below (9));
            const int key = nextKey++ % 128;
            if (noise.below (5) == 0)
                midi.addEvent (juce::MidiMessage::noteOff (1, key), sample);
            else
                midi.addEvent (juce::MidiMessage::noteOn (1, key, (juce::uint8) (1 + noise.below (127))), sample);
            if (noise.below (11) == 0)
                midi.addEvent (juce::MidiMessage::pitchWheel (1, noise.below (16384)), sample);
            if (noise.below (13) == 0)
                midi.addEvent (juce::MidiMessage::controllerEvent (1, 1, noise.below (128)), sample);
            if (noise.below (17) == 0)
                midi.addEvent (juce::MidiMessage::controllerEvent (1, 64, noise.below (2) * 127), sample);
            if (noise.below (29) == 0)
                midi.addEvent (juce::MidiMessage::channelPressureChange (1, noise.below (128)), sample);
        }
        if (block == 3)
        {
            const juce::uint8 sysex[] = { 0xf0, 0x7d, 0x01, 0x02, 0xf7 };
            midi.addEvent (sysex, (int) sizeof (sysex), 200);
        }
        if (block == 7)
            midi.addEvent (juce::MidiMessage::controllerEvent (1, 123, 0), 300);

        buffer.clear();
        {
            MallocCounter counter;
            processor.processBlock (buffer, midi);
            if (block >= 4)
                allocations += counter.count();
        }

        EXPECT_TRUE (sameBytes (midi, rebuiltWithAddEvent (midi))) << c.name << " block " << block;
        const int size = midi.data.size();
        mixInto (digest, reinterpret_cast<const juce::uint8*> (&size), (int) sizeof (size));
        mixInto (digest, midi.data.begin(), size);
        eventsBack += midi.getNumEvents();
    }
    return digest;
}

} // namespace

TEST (ArpeggiatorOutput, BusyBlocksGiveTheSameBytesAsEver)
{
    const std::vector<Setting> glides = { { "A Glide 01", 1 }, { "A Glide 02", 1 }, { "A Glide 05", 1 } };
    const std::vector<Setting> lanes = { { "A M1 00", 10 }, { "A M1 01", 90 }, { "A M2 00", 40 },
                                         { "A M2 02", 127 }, { "A V01", 80 }, { "A V02", 60 } };
    auto with = [] (std::vector<Setting> a, const std::vector<Setting>& b) {
        a.insert (a.end(), b.begin(), b.end());
        return a;
    };

    const Busy cases[] = {
        { "chord, note trigger, every key", with (with ({ { "A Mode", 0 }, { "A Trigger", 2 }, { "A Octaves", 2 } }, glides), lanes),
          0x9cbd8b3e3bb49deeull },
        { "chord, legato, every key, glides", with (with ({ { "A Mode", 0 }, { "A Trigger", 1 }, { "A Clock", 12 }, { "A Length", 20 } }, glides), lanes),
          0xcb12c1396b67b2d2ull },
        { "up, note trigger, glides", with (with ({ { "A Mode", 1 }, { "A Trigger", 2 }, { "A Octaves", 3 }, { "A Swing", 160 } }, glides), lanes),
          0xad9528a57d0c6deaull },
        { "random, legato", with ({ { "A Mode", 8 }, { "A Trigger", 1 }, { "A Clock", 12 }, { "A Vel Mix", 50 } }, glides),
          0xf6a17846896cb17cull },
        { "as played, note trigger", with ({ { "A Mode", 9 }, { "A Trigger", 2 }, { "A Steps", 3 } }, lanes),
          0xb0824a0dccad8686ull },
    };
    for (const auto& c : cases)
    {
        int eventsBack = 0;
        long allocations = 0;
        const std::uint64_t digest = runBusyBlocks (c, eventsBack, allocations);
        EXPECT_GT (eventsBack, 500) << c.name << ": a busy run";
        EXPECT_EQ (digest, c.digest) << c.name;
        EXPECT_EQ (allocations, 0) << c.name;
    }
}
