/*
 * Checks that a level becomes a gain of level * level / 8192, and that the gain moves there in a
 * straight 20 ms ramp from wherever it stands. setHostRate() and setLevel() may come in either
 * order and also in mid-ramp; process() then advances the ramp frame by frame across blocks. Most
 * tests feed in a constant 1, so the output is the gain itself.
 */
#include "effects/MasterGain.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using tulvo::MasterGain;
using tulvo::StereoFrame;

namespace
{

// The gain applied to each of `frames` frames of a constant 1.
std::vector<float> gains (MasterGain& master, int frames, int blockFrames = 256)
{
    // The ramp's state lives in master, so a second call carries on where the first stopped.
    std::vector<StereoFrame> buffer ((std::size_t) frames, StereoFrame { 1.0f, -1.0f });
    for (int done = 0; done < frames; done += blockFrames)
        master.process (buffer.data() + done, std::min (blockFrames, frames - done));

    std::vector<float> result;
    for (const StereoFrame& f : buffer)
    {
        EXPECT_EQ (f.right, -f.left);
        result.push_back (f.left);
    }
    return result;
}

} // namespace

TEST (MasterGain, IsUnityUntilALevelArrives)
{
    MasterGain master;
    for (float g : gains (master, 1000))
        ASSERT_EQ (g, 1.0f);
}

TEST (MasterGain, RampsStraightInTwentyMillisecondsAndEndsOnTheTarget)
{
    struct Case { int rate; int level; int frames; float target; };
    // Frames are rate * 0.02 with the fraction dropped: 11025 gives 220.5, so 220. Level 64 gives
    // 4096 / 8192 = 0.5, and 127 gives 16129 / 8192, just under 2.
    const Case cases[] = {
        { 44100, 64, 882, 0.5f },
        { 48000, 127, 960, 16129.0f / 8192.0f },
        { 96000, 0, 1920, 0.0f },
        { 11025, 1, 220, 1.0f / 8192.0f },
        { 20, 100, 1, 10000.0f / 8192.0f },  // never shorter than one frame
    };

    for (const Case& c : cases)
    {
        MasterGain master;
        master.setHostRate (c.rate);
        master.setLevel (c.level);
        EXPECT_EQ (master.rampFrames(), c.frames) << c.rate;
        EXPECT_EQ (master.targetGain(), c.target);

        // Blocks of 7 make the ramp cross many block borders and, for 960 frames, end inside a
        // block.
        for (int blockFrames : { 256, 7 })
        {
            MasterGain m;
            m.setHostRate (c.rate);
            m.setLevel (c.level);
            const auto g = gains (m, c.frames + 50, blockFrames);

            // Frame 0 still has the old gain and frame c.frames is the first on the target. The
            // way there may round a little, but the end must be exact.
            const double step = (c.target - 1.0) / c.frames;
            EXPECT_EQ (g[0], 1.0f);
            for (int n = 1; n < c.frames; ++n)
                ASSERT_NEAR (g[(std::size_t) n], 1.0 + n * step, 3e-5) << "rate " << c.rate << " frame " << n;
            for (int n = c.frames; n < c.frames + 50; ++n)
                ASSERT_EQ (g[(std::size_t) n], c.target) << "rate " << c.rate << " frame " << n;
            EXPECT_FALSE (m.isRamping());
        }
    }
}

TEST (MasterGain, ALevelSetBeforeTheRateIsKnownRampsOverTheRealTwentyMilliseconds)
{
    // The first block pushes "Master" while the engine still has its default rate.
    MasterGain master;
    master.setLevel (64);
    master.setHostRate (96000);
    EXPECT_EQ (master.rampFrames(), 1920);

    const auto g = gains (master, 2000);
    // At frame 1900 of 1920 the gain is still about 0.505. A ramp counted at a much lower rate
    // would already have ended.
    EXPECT_GT (g[1900], 0.5f);
    EXPECT_EQ (g[1920], 0.5f);
}

TEST (MasterGain, ARateChangeDuringARampKeepsItsDuration)
{
    MasterGain master;
    master.setHostRate (44100);
    master.setLevel (0);
    const auto first = gains (master, 441);  // half of the ramp
    // The last of the 441 frames is number 440, with gain 1 - 440 / 882, one step above one half.
    EXPECT_NEAR (first.back(), 0.5f + 1.0f / 882.0f, 1e-5f);

    master.setHostRate (88200);  // the remaining 10 ms are now 882 frames
    const auto rest = gains (master, 900);
    EXPECT_GT (rest[881], 0.0f);
    EXPECT_EQ (rest[882], 0.0f);
    EXPECT_NEAR (rest[441], 0.25f, 1e-4f);
}

TEST (MasterGain, ANewLevelDuringARampStartsFromWhereTheGainStands)
{
    MasterGain master;
    master.setHostRate (44100);
    master.setLevel (0);
    gains (master, 441);
    // gain() is the value the next frame will get, which is why g[0] below must equal it exactly.
    const float reached = master.gain();
    EXPECT_NEAR (reached, 0.5f, 1e-4f);

    master.setLevel (127);
    const auto g = gains (master, 900);
    EXPECT_EQ (g[0], reached);
    // The new ramp takes the full 882 frames again, not the 441 left of the old one, so frame 441
    // is midway between the two gains.
    EXPECT_NEAR (g[441], (reached + 16129.0f / 8192.0f) * 0.5f, 1e-4f);
    EXPECT_EQ (g[882], 16129.0f / 8192.0f);

    // The same level again changes nothing.
    master.setLevel (127);
    EXPECT_FALSE (master.isRamping());
}

TEST (MasterGain, ExtremeLevelsAndInputsStayFinite)
{
    MasterGain master;
    // 500 and -3 lie outside the level range and must not take the gain beyond that of 127 or
    // below that of 0.
    for (int level : { 127, 500, -3, 0, 127 })
    {
        master.setLevel (level);
        std::vector<StereoFrame> block (256, StereoFrame { 1e30f, -32768.0f });
        for (int b = 0; b < 8; ++b)
        {
            master.process (block.data(), 256);
            for (const StereoFrame& f : block)
                ASSERT_TRUE (std::isfinite (f.left) && std::isfinite (f.right));
            // process() has overwritten the block, so it is refilled; otherwise the gain would be
            // applied again to its own output.
            block.assign (256, StereoFrame { 1e30f, -32768.0f });
        }
        EXPECT_LE (master.gain(), 16129.0f / 8192.0f);
        EXPECT_GE (master.gain(), 0.0f);
    }
}
