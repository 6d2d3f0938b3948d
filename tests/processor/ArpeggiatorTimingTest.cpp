// The arpeggiator driven through the audio callback by a host whose
// transport runs: restarts on the host's pattern boundaries, step 0 on the
// boundary's own sample, the same MIDI at every block size.

#include "processor/support/TemporaryHome.h"
#include "ParameterNormalisation.h"
#include "VarnelAudioProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

using tulvo::findParameterIndex;

namespace
{

// A host transport at a fixed tempo whose song position at frame f of the
// render is startFrame + f, its musical position derived from that.
class RunningHost : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm (bpm);
        info.setIsPlaying (playing);
        const std::int64_t frame = startFrame + rendered;
        info.setTimeInSamples (frame);
        info.setTimeInSeconds ((double) frame / rate);
        if (givesPpq)
            info.setPpqPosition ((double) frame / rate * bpm / 60.0);
        return info;
    }

    double bpm = 120.0;
    double rate = 48000.0;
    std::int64_t startFrame = 0;
    std::int64_t rendered = 0;
    bool playing = true;
    bool givesPpq = true;
};

struct Stamped
{
    std::int64_t frame;
    std::vector<int> bytes;
    bool operator== (const Stamped& o) const { return frame == o.frame && bytes == o.bytes; }
};

// One processor under a running host, the arpeggiator on.
struct ArpRig
{
    TemporaryHome home;
    VarnelAudioProcessor processor;
    RunningHost host;
    juce::AudioBuffer<float> buffer { 2, 4096 };
    std::vector<Stamped> out;
    std::vector<float> left;

    ArpRig (double rate, double bpm, std::int64_t startFrame)
    {
        host.rate = rate;
        host.bpm = bpm;
        host.startFrame = startFrame;
        processor.setRateAndBufferSizeDetails (rate, 4096);
        processor.setPlayHead (&host);
        set ("A Enabled", 1);
    }

    void set (const char* name, int value)
    {
        const int index = findParameterIndex (name);
        processor.setParameter (index, normalizeParameter (value, *tulvo::parameterDescriptors[index]));
    }

    // Keys go in at the first frame; then frames in blocks of the given size.
    void render (std::int64_t frames, int block, std::initializer_list<int> keys, bool keepAudio = false)
    {
        juce::MidiBuffer midi;
        for (int key : keys)
            midi.addEvent (juce::MidiMessage::noteOn (1, key, (juce::uint8) 90), 0);
        for (std::int64_t done = 0; done < frames;)
        {
            const int n = (int) std::min<std::int64_t> (block, frames - done);
            buffer.setSize (2, n, false, false, true);
            processor.processBlock (buffer, midi);
            for (const auto m : midi)
                out.push_back ({ host.rendered + m.samplePosition, std::vector<int> (m.data, m.data + m.numBytes) });
            if (keepAudio)
                left.insert (left.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + n);
            midi.clear();
            host.rendered += n;
            done += n;
        }
    }

    std::vector<std::int64_t> noteOnFrames() const
    {
        std::vector<std::int64_t> frames;
        for (const auto& m : out)
            if ((m.bytes[0] & 0xf0) == 0x90 && m.bytes[2] > 0)
                frames.push_back (m.frame);
        return frames;
    }
};

// The render frame nearest to where the host's position reaches pattern k,
// in exact integer arithmetic: k x units / 24576 beats at the given rate and
// a whole-number tempo.
std::int64_t boundaryFrame (std::int64_t k, std::int64_t units, std::int64_t rate, std::int64_t bpm, std::int64_t startFrame)
{
    const std::int64_t numerator = k * units * rate * 60;
    const std::int64_t denominator = 24576 * bpm;
    return (2 * numerator + denominator) / (2 * denominator) - startFrame;
}

bool isHalfWay (std::int64_t k, std::int64_t units, std::int64_t rate, std::int64_t bpm)
{
    const std::int64_t denominator = 24576 * bpm;
    return (2 * k * units * rate * 60) % (2 * denominator) == denominator;
}

std::int64_t framesOf (double beats, double rate, double bpm) { return (std::int64_t) std::llround (beats * rate * 60.0 / bpm); }

constexpr int kSongPosition = 0, kLegato = 1;

} // namespace

// Only step 0 sounds, so every note-on is a restart: over 64 bars at every
// tempo, rate, block size and start position each boundary restarts once,
// on its own sample, and the MIDI is the same whatever the block size.
TEST (ArpeggiatorTiming, EveryBarRestartsOnItsSampleAtEveryBlockSize)
{
    const int blocks[] = { 1, 64, 256, 1000, 4096 };
    for (int trigger : { kSongPosition, kLegato })
        for (int bpm : { 100, 120, 137, 175 })
            for (int rate : { 44100, 48000, 96000 })
            {
                const std::int64_t bar = framesOf (4.0, rate, bpm);
                // On a bar, one frame before one, and well off one.
                for (std::int64_t start : { std::int64_t { 0 }, boundaryFrame (3, 98304, rate, bpm, 0) - 1, framesOf (9.37, rate, bpm) })
                {
                    std::vector<Stamped> reference;
                    for (int block : blocks)
                    {
                        // A block of one frame costs a full callback per frame:
                        // four bars of it say as much as sixty-four.
                        const int bars = block == 1 ? 4 : 64;
                        ArpRig rig (rate, bpm, start);
                        rig.set ("A Trigger", trigger);
                        rig.set ("MIDI Solo", 1);
                        for (int i = 1; i < 32; ++i)
                            rig.set (("A V" + std::string (i < 10 ? "0" : "") + std::to_string (i)).c_str(), 0);
                        rig.render (bars * bar + bar / 2, block, { 60 });

                        std::vector<std::int64_t> expected;
                        for (std::int64_t k = 0; k < 200; ++k)
                        {
                            const std::int64_t f = boundaryFrame (k, 98304, rate, bpm, start);
                            if (f > 0 && f < bars * bar + bar / 2)
                                expected.push_back (f);
                        }
                        // Step 0 as the arpeggiator comes on, unless a boundary
                        // follows a frame later: that moment is the boundary's.
                        if (expected.empty() || expected.front() != 1)
                            expected.insert (expected.begin(), 0);
                        EXPECT_EQ (rig.noteOnFrames(), expected) << "trigger " << trigger << " " << bpm << " BPM " << rate << " Hz block "
                                                  << block << " start " << start;

                        std::vector<Stamped> firstBars;
                        for (const auto& m : rig.out)
                            if (m.frame < 4 * bar)
                                firstBars.push_back (m);
                        if (reference.empty())
                            reference = firstBars;
                        else
                            EXPECT_EQ (firstBars, reference) << bpm << " BPM " << rate << " Hz block " << block;
                    }
                }
            }
}

// Patterns that are not whole bars or whole ticks (7 steps of 1/64, 5 of a
// triplet eighth, 3 sixteenths) restart at every whole number of patterns.
TEST (ArpeggiatorTiming, PartBarAndPartTickPatternsRestartOnEveryBoundary)
{
    struct Case { int steps; int clock; int units; };
    const Case cases[] = { { 7, 11, 7 * 1536 }, { 5, 8, 5 * 4096 }, { 3, 7, 3 * 6144 }, { 1, 12, 1024 } };
    for (const auto& c : cases)
        for (int bpm : { 100, 137, 175 })
            for (int rate : { 44100, 48000 })
                for (int block : { 64, 1000, 4096 })
                {
                    const std::int64_t start = framesOf (2.5, rate, bpm);
                    ArpRig rig (rate, bpm, start);
                    rig.set ("A Trigger", kSongPosition);
                    rig.set ("A Steps", c.steps);
                    rig.set ("A Clock", c.clock);
                    rig.set ("MIDI Solo", 1);
                    for (int i = 1; i < 32; ++i)
                        rig.set (("A V" + std::string (i < 10 ? "0" : "") + std::to_string (i)).c_str(), 0);
                    const std::int64_t frames = framesOf (64.0, rate, bpm);
                    rig.render (frames, block, { 60 });

                    // A boundary exactly half-way between two frames may take
                    // either; every other one its nearest.
                    std::vector<std::int64_t> expected { 0 };
                    std::vector<bool> halfWay { false };
                    for (std::int64_t k = 1; k < 100000; ++k)
                    {
                        const std::int64_t f = boundaryFrame (k, c.units, rate, bpm, start);
                        if (f >= frames)
                            break;
                        if (f > 0)
                        {
                            expected.push_back (f);
                            halfWay.push_back (isHalfWay (k, c.units, rate, bpm));
                        }
                    }
                    const auto ons = rig.noteOnFrames();
                    ASSERT_EQ (ons.size(), expected.size())
                        << c.steps << " steps clock " << c.clock << " " << bpm << " BPM " << rate << " Hz block " << block;
                    for (std::size_t i = 0; i < ons.size(); ++i)
                        EXPECT_TRUE (ons[i] == expected[i] || (halfWay[i] && ons[i] == expected[i] - 1))
                            << ons[i] << " for " << expected[i] << ": " << c.steps << " steps clock " << c.clock << " "
                            << bpm << " BPM " << rate << " Hz block " << block;
                }
}

// The default pattern (steps 0, 2, 4, 6 of sixteenths): after a restart
// every step counts its ticks from the bar's sample, the first step after
// switching on sounds at once, and the audio is the same at every block size.
TEST (ArpeggiatorTiming, StepsCountTheirTicksFromTheBarAndSoundTheSameAtEveryBlockSize)
{
    for (int bpm : { 120, 137 })
        for (int rate : { 44100, 48000 })
        {
            const double samplesPerTick = rate * 60.0 / bpm / 24.0;
            const std::int64_t start = framesOf (1.37, rate, bpm);
            std::vector<float> reference;
            for (int block : { 64, 256, 1000, 4096 })
            {
                ArpRig rig (rate, bpm, start);
                rig.render (framesOf (6.0, rate, bpm), block, { 60, 67 }, true);

                const auto ons = rig.noteOnFrames();
                ASSERT_FALSE (ons.empty());
                EXPECT_EQ (ons.front(), 0) << "the first step sounds as the arpeggiator comes on";
                const std::int64_t barFrame = boundaryFrame (1, 98304, rate, bpm, start);
                std::vector<std::int64_t> afterBar, expected;
                for (auto f : ons)
                    if (f >= barFrame)
                        afterBar.push_back (f);
                for (int step : { 0, 2, 4, 6 })
                    for (int key = 0; key < 2; ++key)
                        expected.push_back (barFrame + std::llround (6 * step * samplesPerTick));
                EXPECT_EQ (afterBar, expected) << bpm << " BPM " << rate << " Hz block " << block;

                if (reference.empty())
                    reference = rig.left;
                else
                {
                    ASSERT_EQ (rig.left.size(), reference.size());
                    float worst = 0.0f;
                    std::size_t at = 0;
                    for (std::size_t i = 0; i < reference.size(); ++i)
                        if (std::fabs (rig.left[i] - reference[i]) > worst)
                        {
                            worst = std::fabs (rig.left[i] - reference[i]);
                            at = i;
                        }
                    // The engine's own rounding differs by sub-block at the
                    // level of 1e-15; a note a frame out of place is 1e-3 and more.
                    EXPECT_LE (worst, 1e-9f) << "at frame " << at << ": " << bpm << " BPM " << rate << " Hz block " << block;
                }
            }
        }
}

// Tempos no host means are no tempo: the arpeggiator runs at 120 BPM, and
// nothing floods the host with MIDI.
TEST (ArpeggiatorTiming, AbsurdTemposCountAsNone)
{
    const double tempos[] = { 1e-5, 1e-300, 0.5, -120.0, 1e6, 1e300, std::numeric_limits<double>::infinity(),
                              std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::denorm_min() };
    for (double bpm : tempos)
    {
        ArpRig rig (48000.0, bpm, 0);
        rig.render (20 * 512, 512, { 60 });
        EXPECT_EQ (rig.processor.positionInfo.bpm, 120.0) << bpm;
        // At 120 BPM: the default pattern's four notes and their note-offs in
        // the first bar, plus the switch-on All Notes Off.
        EXPECT_LE (rig.out.size(), 12u) << bpm;
        EXPECT_EQ (rig.noteOnFrames(), (std::vector<std::int64_t> { 0 })) << bpm;
    }

    // A host position no host can mean restarts nothing, and breaks nothing.
    for (double frame : { 1e300, -1e300 })
    {
        ArpRig rig (48000.0, 120.0, 0);
        rig.host.startFrame = (std::int64_t) std::max (-9.0e18, std::min (9.0e18, frame));
        rig.render (96000, 500, { 60 });
        EXPECT_EQ (rig.noteOnFrames().front(), 0);
    }
}

// A host that gives only its time, not its musical position: restarts come
// from the time at the block's tempo.
TEST (ArpeggiatorTiming, TimeWithoutMusicalPositionStillRestarts)
{
    ArpRig rig (44100.0, 137.0, 0);
    rig.host.givesPpq = false;
    rig.set ("MIDI Solo", 1);
    for (int i = 1; i < 32; ++i)
        rig.set (("A V" + std::string (i < 10 ? "0" : "") + std::to_string (i)).c_str(), 0);
    rig.set ("A Trigger", kSongPosition);
    const std::int64_t bar = framesOf (4.0, 44100, 137);
    rig.render (8 * bar + 100, 1000, { 60 });
    std::vector<std::int64_t> expected;
    for (int k = 0; k <= 8; ++k)
        expected.push_back (boundaryFrame (k, 98304, 44100, 137, 0));
    EXPECT_EQ (rig.noteOnFrames(), expected);
}

// Note-offs stamped at or past the block's end count at its last frame:
// nothing hangs, with or without the arpeggiator.
TEST (ArpeggiatorTiming, LateNoteOffsApplyAtTheBlocksLastFrame)
{
    for (bool arpeggiated : { false, true })
        for (int stamp : { 512, 513, 100000 })
        {
            ArpRig rig (48000.0, 120.0, 0);
            rig.host.playing = false;
            rig.set ("A Enabled", arpeggiated ? 1 : 0);
            rig.render (512, 512, { 60 });

            juce::MidiBuffer midi;
            midi.addEvent (juce::MidiMessage::noteOff (1, 60), stamp);
            rig.buffer.setSize (2, 512, false, false, true);
            rig.processor.processBlock (rig.buffer, midi);
            if (arpeggiated)
                EXPECT_TRUE (rig.processor.arpeggiator->heldNotes.empty()) << stamp;
            else
            {
                EXPECT_EQ (rig.processor.synth->countHeldNotes(), 0) << stamp;
                for (int slot = 0; slot < tulvo::kNumVoices; ++slot)
                    if (rig.processor.synth->isSlotActive (slot))
                        EXPECT_TRUE (rig.processor.synth->voices[slot].released) << stamp;
            }
        }
}
