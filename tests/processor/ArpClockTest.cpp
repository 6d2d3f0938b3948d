#include "ArpClock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace
{

// Absolute frames of the ticks a clock gives over `frames` frames cut into
// blocks of `block`, ticking once at most per frame as the callback does.
std::vector<std::int64_t> tickFrames (double samplesPerTick, std::int64_t frames, int block)
{
    ArpTickClock clock;
    clock.setSamplesPerTick (samplesPerTick);
    clock.anchorAt (0);
    std::vector<std::int64_t> ticks;
    for (std::int64_t start = 0; start < frames; start += block)
    {
        const int n = (int) std::min<std::int64_t> (block, frames - start);
        for (int p = 0; p < n; ++p)
            if (clock.nextTick() <= p)
            {
                ticks.push_back (start + p);
                clock.tickRan();
            }
        clock.endBlock (n);
    }
    return ticks;
}

// A host playing from startBeats; each block's position is handed over the
// way hosts compute it (from the sample count) plus an error of the given
// size, alternating in sign.
std::vector<std::int64_t> restartFrames (double startBeats, double beatsPerSample, std::int64_t patternUnits,
                                         std::int64_t frames, int block, double error)
{
    SongPositionRestarts restarts;
    std::vector<std::int64_t> found;
    int blockIndex = 0;
    for (std::int64_t start = 0; start < frames; start += block, ++blockIndex)
    {
        const int n = (int) std::min<std::int64_t> (block, frames - start);
        const double beats = startBeats + (double) start * beatsPerSample + (blockIndex % 2 == 0 ? error : -error);
        restarts.beginBlock (true, beats, beatsPerSample, patternUnits, n);
        int previous = -1;
        for (int p = restarts.next(); p >= 0; p = restarts.next())
        {
            EXPECT_GT (p, previous);
            previous = p;
            found.push_back (start + p);
            restarts.take();
        }
    }
    return found;
}

} // namespace

TEST (ArpTickClock, TicksFallOnTheSameFramesAtEveryBlockSize)
{
    for (double samplesPerTick : { 1000.0, 1000.0 / 3.0, 44100.0 * 60.0 / 137.0 / 24.0, 1.0, 1.5 })
    {
        const auto reference = tickFrames (samplesPerTick, 50000, 50000);
        ASSERT_FALSE (reference.empty());
        for (std::size_t i = 0; i < reference.size(); ++i)
            ASSERT_EQ (reference[i], std::llround ((double) i * samplesPerTick)) << samplesPerTick;
        for (int block : { 1, 7, 64, 256, 1000, 4096 })
            EXPECT_EQ (tickFrames (samplesPerTick, 50000, block), reference) << samplesPerTick << " block " << block;
    }
}

TEST (ArpTickClock, AnchorsAndTempoChangesCountFromTheirTick)
{
    ArpTickClock clock;
    clock.setSamplesPerTick (100.0);
    clock.anchorAt (30);
    EXPECT_EQ (clock.nextTick(), 30);
    clock.tickRan();
    EXPECT_EQ (clock.nextTick(), 130);
    clock.tickRan();
    clock.endBlock (200);
    EXPECT_EQ (clock.nextTick(), 30);  // frame 230 of the first block

    // A new period counts from the last tick (frame 130 of the first block).
    clock.setSamplesPerTick (50.0);
    EXPECT_EQ (clock.nextTick(), -20);  // overdue: falls at once
    clock.tickRan();
    EXPECT_EQ (clock.nextTick(), 30);

    clock.setSamplesPerTick (400.0);
    EXPECT_EQ (clock.nextTick(), -20 + 400);
    clock.anchorAt (5);
    EXPECT_EQ (clock.nextTick(), 5);
}

// Each boundary restarts once, on the frame nearest to it, whatever the
// block size, the start and the host's rounding of its position.
TEST (SongPositionRestarts, EachBoundaryOnceOnItsNearestFrame)
{
    struct Case { double rate, bpm; std::int64_t units; double startBeats; int slack; };
    const Case cases[] = {
        { 44100.0, 137.0, 98304, 0.0, 0 },     // the bar's frame is never a whole number
        { 48000.0, 100.0, 98304, 0.0, 0 },     // every bar on a whole frame
        { 48000.0, 120.0, 7 * 1536, 1.3, 0 },  // 7 steps of 1/64: part ticks
        { 96000.0, 175.0, 5 * 4096, -2.0, 0 }, // a pre-roll before the song's start
        { 44100.0, 120.0, 98304, 4.0 - 0.3 * 120.0 / 60.0 / 44100.0, 0 }, // a third of a frame before a bar
        // Every boundary exactly half-way between two frames: either will do,
        // but only one of them.
        { 44100.0, 120.0, 98304, 4.0 - 0.5 * 120.0 / 60.0 / 44100.0, 1 },
    };
    for (const auto& c : cases)
    {
        const double beatsPerSample = c.bpm / 60.0 / c.rate;
        const double patternBeats = (double) c.units / 24576.0;
        const auto frames = (std::int64_t) (64 * 4 * c.rate * 60.0 / c.bpm);

        std::vector<std::int64_t> expected;
        for (auto k = (std::int64_t) std::floor (c.startBeats / patternBeats) - 1;; ++k)
        {
            const std::int64_t frame = std::llround (((double) k * patternBeats - c.startBeats) / beatsPerSample);
            if (frame >= frames)
                break;
            if (frame >= 0)
                expected.push_back (frame);
        }
        ASSERT_GT (expected.size(), 10u);

        for (int block : { 1, 63, 64, 256, 1000, 4096 })
            for (double error : { 0.0, 1e-12, 0.49 * beatsPerSample })
            {
                const auto found = restartFrames (c.startBeats, beatsPerSample, c.units, frames, block, error);
                ASSERT_EQ (found.size(), expected.size()) << c.bpm << " block " << block << " error " << error;
                for (std::size_t i = 0; i < found.size(); ++i)
                    EXPECT_LE (std::llabs (found[i] - expected[i]), error == 0.0 ? c.slack : 1)
                        << c.bpm << " block " << block << " boundary " << i;
            }
    }
}

TEST (SongPositionRestarts, StopsJumpsAndNonsensePositions)
{
    const double beatsPerSample = 120.0 / 60.0 / 48000.0;
    SongPositionRestarts restarts;

    // Stopped: nothing.
    restarts.beginBlock (false, 0.0, beatsPerSample, 98304, 512);
    EXPECT_EQ (restarts.next(), -1);

    // Starting on a boundary restarts at once; the next block does not again.
    restarts.beginBlock (true, 8.0, beatsPerSample, 98304, 512);
    EXPECT_EQ (restarts.next(), 0);
    restarts.take();
    EXPECT_EQ (restarts.next(), -1);
    restarts.beginBlock (true, 8.0 + 512 * beatsPerSample, beatsPerSample, 98304, 512);
    EXPECT_EQ (restarts.next(), -1);

    // A loop back to the same boundary restarts there again.
    restarts.beginBlock (true, 8.0, beatsPerSample, 98304, 512);
    EXPECT_EQ (restarts.next(), 0);
    restarts.take();

    // A jump into the middle of a pattern waits for its end.
    restarts.beginBlock (true, 14.5, beatsPerSample, 98304, 48000);
    EXPECT_EQ (restarts.next(), 36000);

    // Positions and rates no host means restart nothing.
    for (double beats : { std::nan (""), 1e300, -1e300, HUGE_VAL })
    {
        restarts.beginBlock (true, beats, beatsPerSample, 98304, 512);
        EXPECT_EQ (restarts.next(), -1) << beats;
    }
    restarts.beginBlock (true, 4.0, 0.0, 98304, 512);
    EXPECT_EQ (restarts.next(), -1);
    restarts.beginBlock (true, 4.0, beatsPerSample, 0, 512);
    EXPECT_EQ (restarts.next(), -1);

    // A boundary far beyond a long block is not converted, only compared.
    restarts.beginBlock (true, 0.5, 1e-12, 98304, 4096);
    EXPECT_EQ (restarts.next(), -1);
}
