// Hosts call program changes, chunk restores and parameter sets from any
// thread, several at once, while the audio thread renders. Run under the
// thread sanitizer (CI does) this shows every such meeting is synchronised;
// in any build it shows the state they leave holds together.

#include "processor/support/TemporaryHome.h"
#include "support/WaveTestSupport.h"
#include "VarnelAudioProcessor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <random>
#include <thread>
#include <vector>

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")

namespace
{

using wavetest::Bytes;

Bytes wavBytes (int frames, int step)
{
    Bytes body = wavetest::fmt (1, 44100);
    wavetest::append (body, wavetest::dataChunk (wavetest::ramp (frames, step)));
    return wavetest::riff ("WAVE", body);
}

const juce::String kWaveformOne ("Waveform 1"), kWaveformTwo ("Waveform 2");

// A program whose first two oscillators play the given waves.
juce::String programText (const juce::String& name, const juce::String& osc1, const juce::String& osc2)
{
    const float wave = (6 + 0.5f) / 7.0f;  // the "<wave>" waveform
    return "<VarnelProgram Version=\"5\" Name=\"" + name + "\"><Parameters>"
         + "<Parameter Name=\"" + kWaveformOne + "\" Value=\"" + juce::String (wave, 7) + "\"/>"
         + "<Parameter Name=\"" + kWaveformTwo + "\" Value=\"" + juce::String (wave, 7) + "\"/>"
         + "</Parameters><Attributes/><Waves Osc1=\"W.mvk/" + osc1 + "\" Osc2=\"W.mvk/" + osc2 + "\"/></VarnelProgram>";
}

// Banks A and B give the same program numbers other waves, so every change
// of bank loads waves and replaces the sets the audio thread plays.
class HostThreadsTest : public ::testing::Test
{
protected:
    static constexpr int kProgramsPerBank = 4;

    HostThreadsTest()
    {
        const auto data = home.dataFolder();
        const auto waves = data.getChildFile ("Waves").getChildFile ("W.mvk");
        waves.createDirectory();
        const char* names[] = { "a.wav", "b.wav", "c.wav", "d.wav" };
        for (int i = 0; i < 4; ++i)
        {
            const auto bytes = wavBytes (1500 + 300 * i, 37 + 11 * i);
            waves.getChildFile (names[i]).replaceWithData (bytes.data(), bytes.size());
        }

        for (int bank = 0; bank < 2; ++bank)
        {
            const auto folder = data.getChildFile ("Banks").getChildFile (bank == 0 ? "A" : "B");
            folder.createDirectory();
            for (int p = 0; p < kProgramsPerBank; ++p)
            {
                const int first = (p + bank) % 4, second = (p + 2 * bank + 1) % 4;
                folder.getChildFile (juce::String (p + 1).paddedLeft ('0', 3) + ".xml")
                    .replaceWithText (programText (juce::String ("P") + juce::String (p), names[first], names[second]));
            }
        }
    }

    TemporaryHome home;
};

juce::MemoryBlock bankChunkOf (VarnelAudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

} // namespace

TEST_F (HostThreadsTest, ProgramChangesRestoresAndParameterSetsFromTwoHostThreadsWhileAThirdRenders)
{
    VarnelAudioProcessor processor;
    processor.setRateAndBufferSizeDetails (44100.0, 256);
    ASSERT_EQ (processor.banks.size(), 2);
    ASSERT_EQ (processor.waveIdToPath.size(), 4u);

    // One chunk per bank, each with another program selected, and a preset.
    processor.setCurrentProgram (1);
    const auto chunkA = bankChunkOf (processor);
    processor.loadBank (1);
    processor.setCurrentProgram (2);
    const auto chunkB = bankChunkOf (processor);
    juce::MemoryBlock preset;
    processor.getCurrentProgramStateInformation (preset);

    // With the arpeggio lock on, every change also carries patterns across.
    processor.arpLock = true;

    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 };
    std::atomic<bool> outputFinite { true };

    // The audio thread as the wrapper drives it: the callback lock around
    // every block, notes held so the voices ask for waves all the time.
    std::thread audio ([&] {
        juce::AudioBuffer<float> buffer (2, 256);
        int note = 0;
        while (! stop.load())
        {
            juce::MidiBuffer midi;
            midi.addEvent (juce::MidiMessage::noteOn (1, 36 + note % 48, (juce::uint8) 100), 0);
            midi.addEvent (juce::MidiMessage::noteOff (1, 36 + (note + 40) % 48), 128);
            ++note;
            {
                const juce::ScopedLock lock (processor.getCallbackLock());
                processor.processBlock (buffer, midi);
            }
            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                    if (! std::isfinite (buffer.getSample (channel, i)))
                        outputFinite = false;
            blocks.fetch_add (1);
            std::this_thread::yield();  // as a host's audio thread waits for its next period
        }
    });

    // Two host threads doing the same mix in their own orders, so that at
    // times both are inside the wave loader, on the same program.
    auto host = [&] (unsigned seed) {
        std::mt19937 random (seed);
        for (int i = 0; i < 40; ++i)
        {
            switch (random() % 4)
            {
                case 0:
                {
                    const auto& chunk = random() % 2 == 0 ? chunkA : chunkB;
                    processor.setStateInformation (chunk.getData(), (int) chunk.getSize());
                    break;
                }
                case 1: processor.setCurrentProgramStateInformation (preset.getData(), (int) preset.getSize()); break;
                default: processor.setCurrentProgram ((int) (random() % kProgramsPerBank)); break;
            }
            for (int k = 0; k < 10; ++k)
                processor.setParameter ((int) (random() % tulvo::kNumParameters), (float) (random() % 1000) / 1000.0f);
            (void) processor.getParameterText ((int) (random() % tulvo::kNumParameters));
            (void) processor.getProgramName ((int) (random() % kProgramsPerBank));
            (void) processor.getCurrentProgram();
            if (i % 10 == 0)
                (void) bankChunkOf (processor);
        }
    };
    std::thread first (host, 1u);
    std::thread second (host, 2u);

    first.join();
    second.join();
    while (blocks.load() < 20)
        std::this_thread::yield();
    stop = true;
    audio.join();

    EXPECT_TRUE (outputFinite.load());

    // Whatever order they met in, one last restore decides the state, and it
    // is exactly the chunk's: its bank, its program, its waves in place.
    processor.arpLock = false;
    processor.setCurrentProgram (0);  // gives a carried pattern back
    processor.setStateInformation (chunkB.getData(), (int) chunkB.getSize());
    EXPECT_EQ (processor.currentBank, 1);
    EXPECT_EQ (processor.getCurrentProgram(), 2);
    EXPECT_EQ (bankChunkOf (processor), chunkB);

    const auto& record = processor.programs[2];
    for (int k = 0; k < 2; ++k)
    {
        ASSERT_GE (record.values.waveIds[k], 7) << k;
        ASSERT_NE (record.waveSets[(size_t) k], nullptr) << k;
        EXPECT_EQ (record.waveSets[(size_t) k]->waveIndex, record.values.waveIds[k]) << k;
        EXPECT_NE (processor.getWave (k, 60), nullptr) << k;
    }
}

JUCE_END_IGNORE_WARNINGS_GCC_LIKE
