/*
 * Checks a stereo high-pass that removes a constant offset from float blocks in place, following y
 * = x - x1 + r y1. The tests pass blocks to process() with a flag that says whether a voice is
 * sounding, then inspect the rewritten buffer. The result is true when the block was filtered and
 * false when it was bypassed. The previous input, the previous output and the quiet count carry
 * over between calls, so the order of blocks matters in these tests.
 */
#include "effects/DcBlocker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

using tulvo::DcBlocker;
using tulvo::StereoFrame;

namespace
{

constexpr double kTwoPi = 6.283185307179586;

std::vector<StereoFrame> constantBlock (int frames, float left, float right)
{
    return std::vector<StereoFrame> ((std::size_t) frames, StereoFrame { left, right });
}

} // namespace

TEST (DcBlocker, PoleFollowsTheHostRateAndIgnoresAnUnusableOne)
{
    DcBlocker blocker;
    for (int rate : { 44100, 48000, 96000, 8000, 192000 })
    {
        blocker.setHostRate (rate);
        // At 44100 the pole is 1 - 219.91 / 44100, about 0.99501.
        EXPECT_DOUBLE_EQ (blocker.pole(), 1.0 - kTwoPi * 35.0 / rate) << rate;
    }

    // Zero and negative rates must leave the pole at its last good value, here the one for 192000.
    blocker.setHostRate (0);
    blocker.setHostRate (-44100);
    EXPECT_DOUBLE_EQ (blocker.pole(), 1.0 - kTwoPi * 35.0 / 192000);
}

TEST (DcBlocker, ConstantOffsetDecaysWithThe35HzTimeConstant)
{
    for (int rate : { 44100, 48000, 96000 })
    {
        DcBlocker blocker;
        blocker.setHostRate (rate);

        // One time constant of a 35 Hz corner: rate / (2 pi 35) frames.
        const int tau = (int) std::lround (rate / (kTwoPi * 35.0));
        std::vector<StereoFrame> out;
        // Whole blocks cover at least 4 tau frames, so index 3 tau exists. At 44100 tau is 201,
        // and frame 603 lies in the third block, so a state lost between blocks would show there.
        for (int done = 0; done < 4 * tau; done += 256)
        {
            auto block = constantBlock (256, 1000.0f, -500.0f);
            ASSERT_TRUE (blocker.process (block.data(), 256, true));
            out.insert (out.end(), block.begin(), block.end());
        }

        // From rest x1 and y1 are zero, so the first frame passes unchanged. After it the output
        // is 1000 r^n: at 44100, r^201 is about 0.366 against exp(-1) = 0.368.
        EXPECT_FLOAT_EQ (out[0].left, 1000.0f);
        EXPECT_FLOAT_EQ (out[0].right, -500.0f);
        EXPECT_NEAR (out[(std::size_t) tau].left / 1000.0, std::exp (-1.0), 0.005) << rate;
        EXPECT_NEAR (out[(std::size_t) tau].right / -500.0, std::exp (-1.0), 0.005) << rate;
        EXPECT_NEAR (out[(std::size_t) (3 * tau)].left / 1000.0, std::exp (-3.0), 0.002) << rate;
    }
}

TEST (DcBlocker, FlushesTinyOutputsToExactlyZero)
{
    DcBlocker blocker;
    blocker.setHostRate (44100);

    // 1e-10 is below 2^-32: the very first output is already flushed.
    auto tiny = constantBlock (16, 1e-10f, -1e-10f);
    blocker.process (tiny.data(), 16, true);
    for (const StereoFrame& f : tiny)
    {
        EXPECT_EQ (f.left, 0.0f);
        EXPECT_EQ (f.right, 0.0f);
    }

    // A step decays to exactly 0, never into denormals.
    auto step = constantBlock (256, 1.0f, 1.0f);
    blocker.process (step.data(), 256, true);
    bool reachedZero = false;
    // Falling from 1 to 2^-32 takes about 4440 frames at this pole, some 18 blocks, so 100 blocks
    // is ample.
    for (int block = 0; block < 100 && ! reachedZero; ++block)
    {
        auto held = constantBlock (256, 1.0f, 1.0f);
        blocker.process (held.data(), 256, true);
        for (const StereoFrame& f : held)
        {
            EXPECT_TRUE (f.left == 0.0f || std::fabs (f.left) >= 2.3283064365386963e-10f);
            reachedZero = reachedZero || f.left == 0.0f;
        }
    }
    EXPECT_TRUE (reachedZero);
}

TEST (DcBlocker, QuietBlocksRingOutWithoutReadingThenBypass)
{
    // tailBlocks is 4096 / blockFrames rounded up. With 100 frames, 40 blocks make only 4000 quiet
    // frames, so block 41 is still filtered.
    struct Case { int blockFrames; int tailBlocks; };
    // A block starts bypassed once 4096 quiet frames lie before it.
    const Case cases[] = { { 256, 16 }, { 100, 41 }, { 64, 64 }, { 1, 4096 }, { 4096, 1 }, { 5000, 1 } };

    for (const Case& c : cases)
    {
        DcBlocker blocker;
        blocker.setHostRate (44100);

        auto loud = constantBlock (256, 20000.0f, -20000.0f);
        ASSERT_TRUE (blocker.process (loud.data(), 256, true));
        const float lastLeft = loud.back().left;
        const double r = blocker.pole();

        for (int b = 0; b < c.tailBlocks; ++b)
        {
            // Whatever the buffer holds, the tail of the old state is written.
            auto block = constantBlock (c.blockFrames, 12345.0f, 12345.0f);
            ASSERT_TRUE (blocker.process (block.data(), c.blockFrames, false)) << c.blockFrames << " block " << b;
            if (b == 0)
            {
                // First silent frame: 0 - 20000 + r y1.
                EXPECT_NEAR (block[0].left, -20000.0 + r * lastLeft, 0.01);
                if (c.blockFrames > 1)
                {
                    // The previous input now counts as zero, so only the decaying r y1 term is
                    // left.
                    EXPECT_NEAR (block[1].left, r * (double) block[0].left, 0.01);
                }
            }
            for (const StereoFrame& f : block)
                ASSERT_NE (f.left, 12345.0f);
        }

        auto untouched = constantBlock (c.blockFrames, 12345.0f, -7.0f);
        EXPECT_FALSE (blocker.process (untouched.data(), c.blockFrames, false)) << c.blockFrames;
        for (const StereoFrame& f : untouched)
        {
            ASSERT_EQ (f.left, 12345.0f);
            ASSERT_EQ (f.right, -7.0f);
        }

        // A sounding voice brings it back, from a cleared state.
        auto again = constantBlock (4, 3.0f, 3.0f);
        EXPECT_TRUE (blocker.process (again.data(), 4, true));
        // After 4096 frames the tail is still about -0.00002, enough to fail this comparison with
        // 3 if it were not cleared.
        EXPECT_FLOAT_EQ (again[0].left, 3.0f);
    }
}

TEST (DcBlocker, QuietCountNeverOverflowsOverALifetimeOfSilence)
{
    DcBlocker blocker;
    std::vector<StereoFrame> block (256);

    // More than 2^31 quiet frames.
    for (std::int64_t b = 0; b < (std::int64_t { 1 } << 31) / 256 + 10; ++b)
        blocker.process (block.data(), 256, false);
    // A count that wrapped to a negative number would look like less than 4096 quiet frames and
    // start the filtering again.
    EXPECT_FALSE (blocker.process (block.data(), 256, false));

    auto loud = constantBlock (256, 100.0f, 100.0f);
    EXPECT_TRUE (blocker.process (loud.data(), 256, true));
    auto quiet = constantBlock (256, 0.0f, 0.0f);
    EXPECT_TRUE (blocker.process (quiet.data(), 256, false));  // ringing out again
}

TEST (DcBlocker, ResetStartsCleanWithoutATailFromBefore)
{
    DcBlocker blocker;
    auto loud = constantBlock (256, 30000.0f, -30000.0f);
    blocker.process (loud.data(), 256, true);

    blocker.reset();
    auto silence = constantBlock (256, 0.0f, 0.0f);
    // The voice flag is true, so the filter really runs. Without the reset the first left frame
    // would be -30000 + r y1.
    EXPECT_TRUE (blocker.process (silence.data(), 256, true));
    for (const StereoFrame& f : silence)
    {
        ASSERT_EQ (f.left, 0.0f);
        ASSERT_EQ (f.right, 0.0f);
    }
}

TEST (DcBlocker, StaysFiniteAtExtremeLevelsAndRates)
{
    for (int rate : { 8000, 44100, 384000 })
    {
        DcBlocker blocker;
        blocker.setHostRate (rate);
        for (int b = 0; b < 64; ++b)
        {
            std::vector<StereoFrame> block (256);
            for (int i = 0; i < 256; ++i)
            {
                // The signs run +, -, -, which gives input steps of 2e30 on top of a constant
                // offset.
                const float v = ((b * 256 + i) % 3 == 0) ? 1e30f : -1e30f;
                block[(std::size_t) i] = { v, -v };
            }
            // Each eighth block is quiet, which mixes in the ring-out path; 256 frames are too few
            // to reach the bypass.
            blocker.process (block.data(), 256, b % 8 != 7);
            for (const StereoFrame& f : block)
                ASSERT_TRUE (std::isfinite (f.left) && std::isfinite (f.right)) << rate;
        }
    }
}
