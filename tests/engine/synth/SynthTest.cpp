/*
 * Drives the synth's render path directly and checks its timing, its output and the values it
 * reports. Tests start voices in chosen slots, render a number of host frames and then look at the
 * samples, the clock and the voice state. One host frame is four internal samples, and clocks,
 * ages and fade lengths are counted in the internal ones. Where the moment of a control tick
 * matters, a recorder takes the place of the engine's own tick and logs it; it has to be installed
 * before the voices are rendered.
 */
#include "engine/support/EngineTestSupport.h"
#include "modulators/Envelope.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

using namespace tulvo;
using testing_support::AllocationCounter;
using testing_support::EngineFixture;

namespace
{

// Every control tick the engine runs, as (slot, clock at the tick, age).
struct TickRecord
{
    int slot;
    std::uint32_t clock;
    std::uint64_t age;

    bool operator== (const TickRecord& o) const { return slot == o.slot && clock == o.clock && age == o.age; }
};

// The tick callback receives nothing but a voice, so the log and the synth reach it through these
// two variables. That allows one active recorder at a time.
std::vector<TickRecord>* tickLog = nullptr;
const Synth* tickedSynth = nullptr;

void recordTick (Voice& voice)
{
    // The slot is the voice's distance from the start of the synth's voice array, so tickedSynth
    // must be the synth that owns the voice. With no log set, ticks are ignored.
    if (tickLog != nullptr)
        tickLog->push_back ({ (int) (&voice - tickedSynth->voices), voice.globals->sampleClock, voice.age() });
}

// Replaces the engine's voice tick with one that records.
struct TickRecorder
{
    explicit TickRecorder (Synth& synth)
    {
        // The existing tick is removed first, so the log holds one record per tick. It is not put
        // back afterwards: the destructor only stops the logging, and the synth keeps the
        // recording callback.
        synth.globals.voiceTicks.clear();
        synth.addVoiceTick (&recordTick);
        // Points into this object, so the recorder must stay where it is while the synth renders.
        tickLog = &ticks;
        tickedSynth = &synth;
    }
    ~TickRecorder() { tickLog = nullptr; }

    std::vector<TickRecord> ticks;
};

std::vector<float> renderFrames (Synth& synth, int frames)
{
    // Output is interleaved stereo, two floats per frame. The buffer starts at 1 and not 0, so a
    // sample that render failed to write would show up in the silence test.
    std::vector<float> out ((std::size_t) (2 * frames), 1.0f);
    synth.render (out.data(), frames);
    return out;
}

} // namespace

TEST (SynthRender, ConstructionLeavesTheDocumentedStartState)
{
    EngineFixture f;
    const Synth& synth = *f.synth;
    EXPECT_EQ (synth.maxVoices, 32);
    EXPECT_EQ (synth.globals.sampleRate, 44100.0f);
    EXPECT_EQ (synth.globals.tuning, 440.0f);
    EXPECT_EQ (synth.globals.lastNote, -1);
    EXPECT_EQ (synth.globals.velocityCurve, 1);
    EXPECT_EQ (synth.globals.unisonCount, 1);
    EXPECT_EQ (synth.globals.host, &f.host);
    EXPECT_EQ (synth.globals.bindings.size(), (std::size_t) kNumParameters);
    EXPECT_EQ (synth.globals.voiceTicks.size(), 1u);
    // The period is in internal samples, which makes a control tick every 16 host frames.
    EXPECT_EQ (synth.globals.voiceTicks[0]->period, 64);
    EXPECT_FALSE (synth.arpEnabled);
    EXPECT_FALSE (synth.midiSolo);
    // The synth and its voice groups must both start on 64-byte boundaries.
    EXPECT_EQ (reinterpret_cast<std::uintptr_t> (&synth) % 64, 0u);
    for (const VoiceGroup& group : synth.groups)
        EXPECT_EQ (reinterpret_cast<std::uintptr_t> (&group) % 64, 0u);
    for (const Voice& voice : synth.voices)
    {
        EXPECT_EQ (voice.lane, Voice::kNoLane);
        EXPECT_EQ (voice.note, Voice::kNoNote);
        EXPECT_EQ (voice.globals, &synth.globals);
    }
    for (const auto& value : synth.monitor)
        EXPECT_EQ (value.load(), -1.0f);
}

TEST (SynthRender, SilentEngineWritesZerosAndCountsTheClock)
{
    EngineFixture f;
    // The sizes lie on and around 64 and go up to 256, to catch errors at the edges of a chunk.
    for (int frames : { 1, 63, 64, 65, 100, 256 })
    {
        const std::uint32_t before = f.synth->globals.sampleClock;
        const auto out = renderFrames (*f.synth, frames);
        for (float sample : out)
            ASSERT_EQ (sample, 0.0f) << frames;
        // The difference is taken in unsigned arithmetic, so it would hold across a wrap of the
        // clock as well. For 100 frames it is 400.
        EXPECT_EQ (f.synth->globals.sampleClock - before, (std::uint32_t) (4 * frames));
    }
}

TEST (SynthRender, BlocksLongerThanTheScratchAreRenderedInPieces)
{
    EngineFixture f;
    f.start (0, 60);
    // Two floats more than the 1000 frames need. The value 7 marks what has not been written, both
    // inside the block and in the extra frame behind it.
    std::vector<float> out (2 * 1000 + 2, 7.0f);
    f.synth->render (out.data(), 1000);
    for (int i = 0; i < 2000; ++i)
        ASSERT_NE (out[(std::size_t) i], 7.0f) << "frame " << i / 2 << " left unwritten";
    EXPECT_EQ (out[2000], 7.0f);  // not one frame more
    EXPECT_EQ (f.synth->globals.sampleClock, 4000u);
    // Empty and negative lengths are accepted and report false.
    EXPECT_FALSE (f.synth->render (out.data(), 0));
    EXPECT_FALSE (f.synth->render (out.data(), -5));
}

TEST (SynthRender, EveryVoiceTicksAtAgeZeroAndEverySixtyFourSamples)
{
    EngineFixture f;
    TickRecorder recorder (*f.synth);
    f.start (5, 60);
    renderFrames (*f.synth, 100);  // 400 internal samples

    std::vector<std::uint64_t> ages;
    for (const auto& tick : recorder.ticks)
        ages.push_back (tick.age);
    // Ticks fall at multiples of 64 below 400, starting with age 0. The next one would be at 448,
    // after the end of the render.
    EXPECT_EQ (ages, (std::vector<std::uint64_t> { 0, 64, 128, 192, 256, 320, 384 }));
}

TEST (SynthRender, LanesOfDifferentAgesCutTheGroupAtTheirTicks)
{
    EngineFixture f;
    TickRecorder recorder (*f.synth);
    f.start (0, 60);
    f.start (1, 64);
    // Lane 0 at age 10 reaches 64 after 54 samples, and lane 1 at age 40 after 24. From there each
    // lane ticks every 64 samples, so the two series interleave.
    f.synth->groups[0].age[0] = 10;
    f.synth->groups[0].age[1] = 40;

    StereoFrame mix[256];
    // Takes internal samples, not host frames: the clock moves by 256, and the ages end at 10 +
    // 256 and 40 + 256.
    f.synth->renderVoices (mix, 256);

    // Ticks fall at 24 (lane 1), 54 (lane 0), 88, 118, ...: the group renders
    // sub-chunks of 24, 30, 34, 30, 34, 30, 34, 30 and 10 samples.
    std::vector<std::uint32_t> cuts;
    for (const auto& tick : recorder.ticks)
        cuts.push_back (tick.clock);
    EXPECT_EQ (cuts, (std::vector<std::uint32_t> { 24, 54, 88, 118, 152, 182, 216, 246 }));
    EXPECT_EQ (f.synth->groups[0].age[0], 266u);
    EXPECT_EQ (f.synth->groups[0].age[1], 296u);
    EXPECT_EQ (f.synth->globals.sampleClock, 256u);
}

TEST (SynthRender, AVoiceStartedBetweenRendersTicksAtTheStartOfTheNext)
{
    EngineFixture f;
    TickRecorder recorder (*f.synth);
    renderFrames (*f.synth, 10);
    f.start (9, 70);
    renderFrames (*f.synth, 1);
    ASSERT_FALSE (recorder.ticks.empty());
    // Ten frames put the clock at 40, and the new voice ticks there with age 0, before it has
    // advanced.
    EXPECT_EQ (recorder.ticks.front(), (TickRecord { 9, 40, 0 }));
}

// The same script of voice starts and kills, rendered in blocks of different
// sizes, must give the same audio and tick at the same moments.
TEST (SynthRender, BlockSizeDoesNotChangeTheResult)
{
    struct Event
    {
        int frame;
        int slot;
        bool kill;
    };
    // The slots lie in several groups, and the kills leave fades running across later block edges,
    // so both kinds of state have to survive the cutting.
    const Event script[] = { { 0, 0, false }, { 3, 1, false }, { 70, 6, false }, { 130, 1, true },
                             { 200, 17, false }, { 333, 0, true }, { 511, 2, false } };
    constexpr int kTotal = 700;

    const auto run = [&] (int blockSize, std::vector<TickRecord>& ticks) {
        EngineFixture f;
        TickRecorder recorder (*f.synth);
        std::vector<float> out;
        for (int frame = 0; frame < kTotal;)
        {
            // Events are applied before their frame is rendered. This finds them only because the
            // block length below never steps over one.
            for (const Event& e : script)
                if (e.frame == frame)
                {
                    if (e.kill)
                        f.synth->killVoice (e.slot);
                    else
                        f.start (e.slot, 40 + e.slot);
                }

            // Cuts the block at the end of the run and at the next event. With a block size of 100
            // the blocks begin at frames 0, 3, 70, 130, 200, 300, 333, 433, 511 and 611.
            int n = std::min (blockSize, kTotal - frame);
            for (const Event& e : script)
                if (e.frame > frame)
                    n = std::min (n, e.frame - frame);

            const auto block = renderFrames (*f.synth, n);
            out.insert (out.end(), block.begin(), block.end());
            frame += n;
        }
        // Groups render one after the other within a chunk, so only the order
        // of ticks across groups depends on the chunking, not their moments.
        ticks = recorder.ticks;
        // Sorting by clock and then by slot gives ticks at the same moment a fixed order, so the
        // two logs can be compared directly.
        std::sort (ticks.begin(), ticks.end(), [] (const TickRecord& a, const TickRecord& b) {
            return a.clock != b.clock ? a.clock < b.clock : a.slot < b.slot;
        });
        return out;
    };

    std::vector<TickRecord> referenceTicks;
    const auto reference = run (kTotal, referenceTicks);
    ASSERT_FALSE (referenceTicks.empty());

    for (int blockSize : { 1, 7, 64, 100, 255 })
    {
        std::vector<TickRecord> ticks;
        // The audio is compared for exact equality, not within a tolerance, so even a rounding
        // difference between block sizes fails.
        EXPECT_EQ (run (blockSize, ticks), reference) << blockSize;
        EXPECT_EQ (ticks, referenceTicks) << blockSize;
    }
}

TEST (SynthRender, KilledVoiceFadesForExactly512SamplesThenFreesItsSlot)
{
    EngineFixture f;
    Synth& synth = *f.synth;
    f.start (3, 60);
    renderFrames (synth, 8);
    synth.killVoice (3);
    EXPECT_TRUE (synth.voices[3].fading);
    // A fading voice no longer counts as a voice, but it still occupies its slot and is included
    // in activeVoiceCount.
    EXPECT_EQ (synth.countVoices(), 0);
    EXPECT_EQ (synth.activeVoiceCount.load(), 1);

    // 127 frames are 508 samples, four short of the fade's end. One more frame reaches 512 exactly
    // and frees the slot.
    renderFrames (synth, 127);  // 508 samples
    EXPECT_TRUE (synth.isSlotActive (3));
    renderFrames (synth, 1);    // 512
    EXPECT_FALSE (synth.isSlotActive (3));
    EXPECT_FALSE (synth.voices[3].active);
    // Slot 3 is the last lane of group 0, and no other voice was started, so the whole mask must
    // be empty.
    EXPECT_EQ (synth.groups[0].laneMask, 0u);
    EXPECT_EQ (synth.activeVoiceCount.load(), 0);
}

TEST (SynthRender, MidiSoloRendersZerosAndSilencesTheVoices)
{
    EngineFixture f;
    Synth& synth = *f.synth;
    f.start (0, 60);
    renderFrames (synth, 16);
    const std::uint32_t clock = synth.globals.sampleClock;

    synth.setParameter (findParameterIndex ("MIDI Solo"), 1);
    EXPECT_TRUE (synth.midiSolo);
    // The slot is freed by the parameter change itself, with no fade and before any further
    // render.
    EXPECT_FALSE (synth.isSlotActive (0));

    std::vector<float> out (64, 5.0f);
    // The return value is false, yet the buffer is still overwritten with zeros. The 5s it was
    // filled with prove that.
    EXPECT_FALSE (synth.render (out.data(), 32));
    for (float sample : out)
        EXPECT_EQ (sample, 0.0f);
    EXPECT_EQ (synth.globals.sampleClock, clock);  // time stands still

    synth.setParameter (findParameterIndex ("MIDI Solo"), 0);
    EXPECT_FALSE (synth.midiSolo);
    renderFrames (synth, 16);
    EXPECT_EQ (synth.countActiveSlots(), 0);  // nothing comes back
}

TEST (SynthReadOuts, NoVoiceMeansMinusOneEverywhere)
{
    EngineFixture f;
    renderFrames (*f.synth, 64);
    EXPECT_EQ (f.synth->findNewestVoice(), -1);
    for (const auto& value : f.synth->monitor)
        EXPECT_EQ (value.load(), -1.0f);
}

TEST (SynthReadOuts, NewestVoiceIsTheYoungestFadingOrNot)
{
    EngineFixture f;
    Synth& synth = *f.synth;
    f.start (4, 60);
    renderFrames (synth, 4);
    f.start (9, 62);
    renderFrames (synth, 4);
    EXPECT_EQ (synth.findNewestVoice(), 9);

    synth.killVoice (9);
    EXPECT_EQ (synth.findNewestVoice(), 9);
    f.start (2, 64);
    // A slot number is four times the group plus the lane: slot 2 is lane 2 of group 0, and slot 9
    // is lane 1 of group 2.
    synth.groups[0].age[2] = synth.groups[2].age[1];  // equal ages: the lower slot wins
    EXPECT_EQ (synth.findNewestVoice(), 2);
    EXPECT_NE (synth.monitor[0].load(), -1.0f);
}

TEST (SynthReadOuts, LimiterMeterFollowsThePostedGain)
{
    EngineFixture f;
    Synth& synth = *f.synth;
    EXPECT_EQ (synth.getLimiterReduction(), 0.0);  // unity before anything is posted

    struct Case
    {
        float posted;
        double reduction;
    };
    // The meter shows the reduction in decibels as a fraction of 30 dB, held between 0 and 1. A
    // gain of 0.5 is 6.0206 dB and reads about 0.2; 0.01 is 40 dB and reads 1. Gains above unity
    // read 0, while zero and NaN read as full reduction.
    const Case cases[] = { { 0.5f, 6.0206 / 30.0 }, { 1.0f, 0.0 }, { 0.01f, 1.0 }, { 0.0f, 1.0 },
                           { std::numeric_limits<float>::quiet_NaN(), 1.0 }, { 2.0f, 0.0 } };
    for (const auto& c : cases)
    {
        synth.postedLimiterGain = c.posted;
        EXPECT_NEAR (synth.getLimiterReduction(), c.reduction, 1e-4) << c.posted;
        // Reading does not use the posted value up, so a second call gives the same answer.
        EXPECT_NEAR (synth.getLimiterReduction(), c.reduction, 1e-4) << "again, nothing new posted";
    }
}

TEST (SynthRender, StatisticsCountOnlyWhileProfiling)
{
    EngineFixture f;
    Synth& synth = *f.synth;
    f.start (0, 60);
    f.start (1, 61);
    renderFrames (synth, 64);
    for (const auto& entry : synth.globals.stats)
        EXPECT_EQ (entry.load(), 0u);

    synth.globals.profiling = true;
    renderFrames (synth, 100);
    EXPECT_EQ (synth.globals.stats[statHostFrames].load(), 100u);
    // Both voices are in group 0, so the group's 400 internal samples are counted once, while the
    // lane count takes in both voices.
    EXPECT_EQ (synth.globals.stats[statGroupSamples].load(), 400u);
    EXPECT_EQ (synth.globals.stats[statLaneSamples].load(), 200u);  // two lanes x 400 / 4
}

// A tempo of 0 (before the first block) and rates no host can run at must not
// reach the engine as infinities.
TEST (SynthRender, MissingTempoAndUnusableRatesAreReplaced)
{
    EngineFixture f;
    Synth& synth = *f.synth;
    renderFrames (synth, 1);
    // Without a tempo the engine uses 8 sixteenths per second, which is 120 quarter notes per
    // minute.
    EXPECT_FLOAT_EQ (synth.globals.samplesPerSixteenth, 44100.0f / 8.0f);
    EXPECT_TRUE (std::isfinite (synth.globals.sixteenthsPerSample));

    synth.globals.sampleRate = 4.0f * 48000.0f;
    synth.globals.sixteenthsPerSecond = 16.0f;
    renderFrames (synth, 1);
    // Control ticks come every 64 samples, so 192000 / 64 = 3000 per second. At 16 sixteenths per
    // second, a sixteenth lasts 192000 / 16 = 12000 samples.
    EXPECT_FLOAT_EQ (synth.globals.tickRate, 3000.0f);
    EXPECT_FLOAT_EQ (synth.globals.samplesPerSixteenth, 12000.0f);
    EXPECT_DOUBLE_EQ (synth.globals.tempoUnitsPerSample, 16.0 * 96.0 * 64.0 / 192000.0);

    for (float bad : { 0.0f, 1.0f, -192000.0f, std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN() })
    {
        synth.globals.sampleRate = bad;
        const auto out = renderFrames (synth, 8);
        // The last usable rate is put back in place of the bad one. The value 1 is finite and
        // positive but is still refused, so a check of the sign alone would not be enough.
        EXPECT_EQ (synth.globals.sampleRate, 192000.0f) << bad;
        EXPECT_FLOAT_EQ (synth.globals.tickRate, 3000.0f) << bad;
        for (float sample : out)
            ASSERT_TRUE (std::isfinite (sample));
    }
}

// The glide time is a count of control ticks, so it must be counted again
// at every rate the engine runs at, whichever of rate and value came first.
TEST (SynthRender, TheGlideTimeFollowsTheRate)
{
    const float rates[] = { 4.0f * 44100.0f, 4.0f * 48000.0f, 4.0f * 96000.0f, 4.0f * 22050.0f };
    for (int value : { 1, 40, 100, 127 })
        for (float before : rates)
            for (float after : rates)
            {
                EngineFixture f;
                Synth& synth = *f.synth;
                // Written straight to the field, as the rate is elsewhere in these tests; the
                // render that follows is what brings the values derived from it up to date.
                synth.globals.sampleRate = before;
                synth.setParameter (findParameterIndex ("Portamento"), value);
                renderFrames (synth, 1);
                const float ms = expMap (value, 2.0f, 5000.0f);
                // Milliseconds become samples, then whole ticks, with the fraction dropped. A time
                // of 1000 ms gives 2756 ticks at 176400 Hz, from 2756.25, and 3000 at 192000 Hz.
                EXPECT_EQ (synth.globals.glideTicks, (int) std::trunc (ms * before * 0.001f / 64.0f)) << value << " " << before;

                synth.globals.sampleRate = after;
                renderFrames (synth, 1);
                // Must be computed from the time in milliseconds again. Scaling the earlier tick
                // count would carry its lost fraction along.
                const int ticks = (int) std::trunc (ms * after * 0.001f / 64.0f);
                EXPECT_EQ (synth.globals.glideTicks, ticks) << value << " " << before << " -> " << after;
                // Close to the value's time: within one tick of it.
                EXPECT_NEAR ((double) ticks * 64.0 / after * 1000.0, ms, 64.0 / after * 1000.0) << value;
            }

    EngineFixture off;
    off.synth->setParameter (findParameterIndex ("Portamento"), 0);
    off.synth->globals.sampleRate = 4.0f * 96000.0f;
    renderFrames (*off.synth, 1);
    // Zero means no glide, and a change of rate must not turn it into a short one.
    EXPECT_EQ (off.synth->globals.glideTicks, 0);
}

// The clock wraps after 2^32 internal samples (about 6.7 hours at 176.4 kHz);
// rendering and voice ordering must carry on across it.
TEST (SynthRender, TheClockWrapsWithoutDisturbingTicksOrTheStealOrder)
{
    EngineFixture f;
    Synth& synth = *f.synth;
    TickRecorder recorder (synth);
    // The wrap comes 101 samples later, inside the first render of 200. Slot 1 therefore starts at
    // clock 99, so comparing the raw start clocks would make it look older than slot 0.
    synth.globals.sampleClock = 0xffffffffu - 100u;
    f.start (0, 60);  // started before the wrap: the oldest
    renderFrames (synth, 50);
    f.start (1, 62);  // started after it
    renderFrames (synth, 50);

    EXPECT_LT (synth.globals.sampleClock, 1000u);
    // Unsigned subtraction gives the right distance across the wrap: slot 0 ticks at 4294967259
    // and then at 27, which is still 64 apart.
    for (std::size_t i = 1; i < recorder.ticks.size(); ++i)
        if (recorder.ticks[i].slot == recorder.ticks[i - 1].slot)
            EXPECT_EQ (recorder.ticks[i].clock - recorder.ticks[i - 1].clock, 64u);

    ASSERT_TRUE (synth.stealVoice (-1, -1));
    EXPECT_TRUE (synth.voices[0].fading);
    EXPECT_FALSE (synth.voices[1].fading);
}

TEST (SynthRender, RenderingAllocatesNothing)
{
    EngineFixture f;
    Synth& synth = *f.synth;
    // Using every third slot leaves the groups only partly filled.
    for (int slot = 0; slot < kNumVoices; slot += 3)
        f.start (slot, 30 + slot);
    std::vector<float> out (2 * 4096);
    synth.globals.profiling = true;

    // Created after the output buffer, so that the test's own allocation is not counted.
    AllocationCounter counter;
    for (int frames : { 1, 64, 100, 256, 1000, 4096 })
        synth.render (out.data(), frames);
    synth.killVoice (3);
    // 300 frames are 1200 samples, long enough for the 512-sample fade to finish, so freeing a
    // slot is covered too.
    synth.render (out.data(), 300);
    synth.setParameter (findParameterIndex ("Cutoff"), 40);
    synth.setParameter (findParameterIndex ("Tuning E"), 70);
    synth.getLimiterReduction();
    EXPECT_EQ (counter.count(), 0);
}

// A held note while one output stage is switched off for one block and on
// again: no stage may drop the sound when it comes back. A stage with a
// look-ahead (the limiter) continues from the frames that went by.
TEST (SynthRender, SwitchingAStageBackOnNeverDropsTheSound)
{
    const char* const stages[] = { "Enable Distortion", "DC Blocker", "Enable Chorus", "Enable Delay", "Enable Limiter" };
    for (const char* stage : stages)
        for (int offBlock : { 256, 64, 1 })
        {
            testing_support::DefaultProgramEngine e;
            e.setAttribute (stage, 1);
            e.play (57);
            std::vector<float> heard;
            const auto renderBlock = [&] (int frames) {
                e.render (frames);
                heard.insert (heard.end(), e.out.begin(), e.out.begin() + 2 * frames);
            };
            // The stage runs for 1024 frames before it is switched off, so it has built up its
            // state by then.
            for (int b = 0; b < 4; ++b)
                renderBlock (256);
            e.setAttribute (stage, 0);
            renderBlock (offBlock);
            e.setAttribute (stage, 1);
            for (int b = 0; b < 4; ++b)
                renderBlock (256);

            // The longest run of exact zeros in the left channel once the note sounds.
            int run = 0, longest = 0;
            // The index counts floats: it skips the first 512 frames, where the note may still be
            // starting, and steps by 2 to stay in the left channel. The switch at frame 1024 lies
            // well inside the checked range.
            for (std::size_t n = 2 * 512; n < heard.size(); n += 2)
            {
                run = heard[n] == 0.0f ? run + 1 : 0;
                longest = std::max (longest, run);
                ASSERT_TRUE (std::isfinite (heard[n])) << stage;
            }
            // A waveform may touch exact zero for one sample as it crosses, but two in a row mean
            // the sound was dropped.
            EXPECT_LT (longest, 2) << stage << " off for " << offBlock << " frames";
        }
}
