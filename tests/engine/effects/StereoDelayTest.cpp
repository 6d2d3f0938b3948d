/*
 * Checks a stereo delay from the outside: how control values turn into lengths in frames, when
 * echoes arrive and how loud they are, and that it resets and stays bounded. The echo tests set
 * mix and feedback, then timing and the two lengths, send one nonzero frame through the delay and
 * look at the frames where echoes are due. Lengths are read back before they serve as positions in
 * the output. Processing works in place, so the buffer that held the input holds the response
 * afterwards.
 */
#include "effects/StereoDelay.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

using tulvo::StereoDelay;
using tulvo::StereoFrame;

namespace
{

// A rendered response: `input` frames at the given positions, silence
// elsewhere, run through the delay in blocks of 256.
std::vector<StereoFrame> respond (StereoDelay& delay, int frames, int at, StereoFrame input)
{
    std::vector<StereoFrame> out ((std::size_t) frames, StereoFrame { 0.0f, 0.0f });
    // `at` indexes the buffer without a check, so it has to lie within `frames`.
    out[(std::size_t) at] = input;
    // The last block is cut to what is left: 1102 frames run as four blocks of 256 and one of 78.
    for (int done = 0; done < frames; done += 256)
        delay.process (out.data() + done, std::min (256, frames - done));
    return out;
}

std::unique_ptr<StereoDelay> makeDelay (int mix, int feedback)
{
    auto delay = std::make_unique<StereoDelay>();
    delay->setMix (mix);
    delay->setFeedback (feedback);
    return delay;
}

constexpr float kEchoTolerance = 1e-6f;  // the anti-denormal offset rides along

} // namespace

TEST (StereoDelay, LengthsFollowTheValueSyncRateAndTempo)
{
    // Sixteenths per second is BPM / 60 * 4, so 8 stands for 120 BPM. Unsynced, the length is
    // (value / 127)^2 seconds with the fraction of a frame dropped: 64 at 48000 Hz gives 0.25395 *
    // 48000 = 12189.7, hence 12189. Synced, floor(value * 16 / 127) counts sixteenths and a count
    // of 0 becomes a half: 7 gives 0.88, so 0.5 * 44100 / 8 = 2756.25, hence 2756.
    struct Case { int value; bool sync; int rate; float sixteenthsPerSecond; int expected; };
    const Case cases[] = {
        { 0, false, 44100, 8.0f, 16 },         // 0 s is raised to 16 frames
        { 1, false, 44100, 8.0f, 16 },         // (1/127)^2 s = 2.7 frames
        { 127, false, 44100, 8.0f, 44100 },    // one second
        { 127, false, 48000, 8.0f, 48000 },
        { 64, false, 48000, 8.0f, 12189 },     // (64/127)^2 s
        { 127, false, 192000, 8.0f, 131071 },  // a second at 192 kHz does not fit the ring
        { 0, true, 44100, 8.0f, 2756 },        // half a sixteenth at 120 BPM
        { 7, true, 44100, 8.0f, 2756 },
        { 8, true, 44100, 8.0f, 5512 },        // one sixteenth
        { 127, true, 44100, 8.0f, 88200 },     // sixteen sixteenths
        { 127, true, 48000, 2.0f, 131071 },    // 30 BPM: 384000 frames, cut to the ring
        { 127, true, 44100, 0.0f, 88200 },     // no tempo counts as 120 BPM
        { 127, true, 44100, NAN, 88200 },
        { 127, true, 44100, 1e-30f, 131071 },  // beyond any int
        { 64, true, 96000, 16.0f, 48000 },     // 240 BPM: floor(8.06) = 8 sixteenths
    };

    for (const Case& c : cases)
    {
        auto delay = std::make_unique<StereoDelay>();
        delay->setSync (c.sync ? 1 : 0);
        delay->setTiming (c.rate, c.sixteenthsPerSecond);
        EXPECT_EQ (delay->computeLength (c.value), c.expected)
            << "value " << c.value << " sync " << c.sync << " rate " << c.rate << " tempo " << c.sixteenthsPerSecond;

        // The setters have to arrive at the same length as the direct computation.
        delay->setLeft (c.value);
        delay->setRight (c.value);
        EXPECT_EQ (delay->leftLength(), c.expected);
        EXPECT_EQ (delay->rightLength(), c.expected);
    }
}

TEST (StereoDelay, LengthsSetBeforeTheRateIsKnownFollowTheRate)
{
    // The first block pushes the values while the rate is still the default.
    auto delay = std::make_unique<StereoDelay>();
    delay->setLeft (127);
    delay->setRight (64);
    // The control values outlive the change of rate, so 127 comes out as 48000 frames although it
    // was set earlier.
    delay->setTiming (48000, 8.0f);
    EXPECT_EQ (delay->leftLength(), 48000);
    EXPECT_EQ (delay->rightLength(), 12189);

    // A synced length follows the tempo.
    delay->setSync (1);
    // Turning sync on takes effect without another setTiming: 16 sixteenths at 8 per second last 2
    // s, or 96000 frames.
    EXPECT_EQ (delay->leftLength(), 96000);
    delay->setTiming (48000, 16.0f);
    EXPECT_EQ (delay->leftLength(), 48000);

    // An unusable rate keeps the last one.
    delay->setTiming (0, 16.0f);
    EXPECT_EQ (delay->leftLength(), 48000);
}

TEST (StereoDelay, EchoArrivesExactlyAtTheLength)
{
    struct Case { int value; bool sync; int rate; int length; };
    const Case cases[] = { { 0, false, 44100, 16 }, { 50, false, 44100, 6835 }, { 3, true, 44100, 2756 }, { 127, false, 192000, 131071 } };

    for (const Case& c : cases)
    {
        // Full send without feedback leaves a single echo at the input's own level.
        auto delay = makeDelay (127, 0);
        delay->setSync (c.sync ? 1 : 0);
        delay->setTiming (c.rate, 8.0f);
        delay->setLeft (c.value);
        delay->setRight (c.value);
        ASSERT_EQ (delay->leftLength(), c.length);

        // The impulse sits at frame 5, so the echo is due at 5 + length. The 294 frames after it
        // would show a wrong repeat at the shortest length, 16.
        const auto out = respond (*delay, c.length + 300, 5, StereoFrame { 1.0f, -0.5f });
        for (int n = 0; n < (int) out.size(); ++n)
        {
            const StereoFrame f = out[(std::size_t) n];
            if (n == 5)
            {
                EXPECT_EQ (f.left, 1.0f);  // the dry signal at full level
                EXPECT_EQ (f.right, -0.5f);
            }
            else if (n == 5 + c.length)
            {
                EXPECT_NEAR (f.left, 1.0f, kEchoTolerance) << c.length;
                EXPECT_NEAR (f.right, -0.5f, kEchoTolerance) << c.length;
            }
            else
            {
                ASSERT_NEAR (f.left, 0.0f, kEchoTolerance) << "frame " << n << " length " << c.length;
                ASSERT_NEAR (f.right, 0.0f, kEchoTolerance) << "frame " << n << " length " << c.length;
            }
        }
    }
}

TEST (StereoDelay, MixSetsTheSendAndFeedbackTheRatioOfEchoes)
{
    struct Case { int mix; int feedback; float send; float ratio; };
    // The send follows the square of the mix, (64 / 127)^2 = 0.25395, while the feedback is linear
    // up to 0.99: 0.99 * 64 / 127 = 0.49890.
    const Case cases[] = { { 127, 127, 1.0f, 0.99f }, { 64, 64, 0.2539525f, 0.4988976f }, { 127, 0, 1.0f, 0.0f }, { 0, 127, 0.0f, 0.99f } };

    for (const Case& c : cases)
    {
        auto delay = makeDelay (c.mix, c.feedback);
        delay->setTiming (44100, 8.0f);
        delay->setLeft (0);
        delay->setRight (10);  // (10/127)^2 s = 273 frames
        const int left = delay->leftLength(), right = delay->rightLength();
        ASSERT_EQ (left, 16);
        ASSERT_EQ (right, 273);

        const auto out = respond (*delay, 4 * right + 10, 0, StereoFrame { 1000.0f, 1000.0f });
        for (int k = 1; k <= 3; ++k)
        {
            // Echo k has passed the feedback k - 1 times: with 64 and 64 the echoes of 1000 are
            // 253.95, 126.70 and 63.21. For feedback 0, pow (0, 0) is 1, so the first echo is
            // still expected at the send level and the later ones at zero.
            const float expected = 1000.0f * c.send * std::pow (c.ratio, (float) (k - 1));
            EXPECT_NEAR (out[(std::size_t) (k * left)].left, expected, 1e-3f + expected * 1e-4f) << c.mix << "/" << c.feedback << " echo " << k;
            EXPECT_NEAR (out[(std::size_t) (k * right)].right, expected, 1e-3f + expected * 1e-4f) << c.mix << "/" << c.feedback << " echo " << k;
        }
        // An echo of one frame stays one frame wide, with nothing smeared into its neighbour.
        EXPECT_NEAR (out[(std::size_t) left + 1].left, 0.0f, kEchoTolerance);
    }
}

TEST (StereoDelay, CrossModeAlternatesEchoesBetweenTheChannels)
{
    for (bool fromRight : { true, false })
    {
        auto delay = makeDelay (127, 127);
        delay->setCross (1);
        delay->setTiming (44100, 8.0f);
        delay->setLeft (5);    // 68 frames
        delay->setRight (10);  // 273 frames
        const int l = delay->leftLength(), r = delay->rightLength();
        ASSERT_EQ (l, 68);

        const StereoFrame impulse = fromRight ? StereoFrame { 0.0f, 1000.0f } : StereoFrame { 1000.0f, 0.0f };
        // With l = 68 and r = 273 the expected echoes fall on frames 68, 341, 409 and 682, and 692
        // frames are enough to hold the last.
        const auto out = respond (*delay, 2 * (l + r) + 10, 0, impulse);

        // Either input enters the left ring at half the send level.
        EXPECT_NEAR (out[(std::size_t) l].left, 500.0f, 1e-3f);
        EXPECT_NEAR (out[(std::size_t) l].right, 0.0f, kEchoTolerance);
        // The left ring feeds the right one and the right feeds the left, with a factor of 0.99 at
        // each crossing: 500, 495, 490.05, 485.15.
        EXPECT_NEAR (out[(std::size_t) (l + r)].right, 500.0f * 0.99f, 1e-3f);
        EXPECT_NEAR (out[(std::size_t) (l + r)].left, 0.0f, kEchoTolerance);
        EXPECT_NEAR (out[(std::size_t) (2 * l + r)].left, 500.0f * 0.99f * 0.99f, 1e-3f);
        EXPECT_NEAR (out[(std::size_t) (2 * l + 2 * r)].right, 500.0f * 0.99f * 0.99f * 0.99f, 1e-3f);
        EXPECT_NEAR (out[(std::size_t) r].right, 0.0f, kEchoTolerance);  // nothing entered the right ring
    }
}

TEST (StereoDelay, ResetAfterUseGivesNoOldEchoes)
{
    auto delay = makeDelay (127, 127);
    delay->setTiming (44100, 8.0f);
    delay->setLeft (30);
    delay->setRight (40);
    EXPECT_FALSE (delay->hasRun());

    // Loud for more than the ring's length, so that every entry holds something.
    std::vector<StereoFrame> loud (256);
    for (int b = 0; b < StereoDelay::kRingSize / 256 + 10; ++b)
    {
        // process leaves its output in the block, so the block is refilled before each call;
        // otherwise the delay would be fed its own echoes.
        loud.assign (256, StereoFrame { 30000.0f, -30000.0f });
        delay->process (loud.data(), 256);
    }
    EXPECT_TRUE (delay->hasRun());

    delay->reset();
    EXPECT_FALSE (delay->hasRun());

    // The lengths are 2460 and 4374 frames, so this passes the longer one more than twenty times,
    // and at feedback 0.99 an old echo would still be far above the tolerance.
    std::vector<StereoFrame> silence (100000);
    for (std::size_t done = 0; done < silence.size(); done += 256)
        delay->process (silence.data() + done, (int) std::min<std::size_t> (256, silence.size() - done));
    for (const StereoFrame& f : silence)
    {
        ASSERT_NEAR (f.left, 0.0f, kEchoTolerance);
        ASSERT_NEAR (f.right, 0.0f, kEchoTolerance);
    }
}

TEST (StereoDelay, StaysFiniteAtExtremeSettings)
{
    for (bool cross : { false, true })
        for (int value : { 0, 127 })
        {
            auto delay = makeDelay (127, 127);
            delay->setCross (cross ? 1 : 0);
            delay->setTiming (44100, 8.0f);
            delay->setLeft (value);
            // The lengths sit at opposite ends, 16 frames on one side and 44100 on the other.
            delay->setRight (127 - value);

            std::uint32_t seed = 1;
            std::vector<StereoFrame> block (256);
            for (int b = 0; b < 2000; ++b)
            {
                for (StereoFrame& f : block)
                {
                    // Unsigned arithmetic wraps modulo 2^32, so the sequence is well defined and
                    // repeats from run to run. Dropping the low 8 bits leaves 24, which a float
                    // holds exactly, and the scaling maps them from -32768 to just below 32768.
                    seed = seed * 1664525u + 1013904223u;
                    const float v = ((float) (seed >> 8) / 8388608.0f - 1.0f) * 32768.0f;
                    f = { v, -v };
                }
                delay->process (block.data(), 256);
                for (const StereoFrame& f : block)
                {
                    ASSERT_TRUE (std::isfinite (f.left) && std::isfinite (f.right));
                    // Feedback 0.99 bounds the rings at 100 times the input.
                    ASSERT_LT (std::fabs (f.left), 32768.0f * 102.0f);
                }
            }
        }
}
