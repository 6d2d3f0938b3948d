/*
 * Checks the limiter through its public calls: frames go in, come out latency() frames later, and
 * are scaled by a smoothed gain so that no sample passes 32767. process() rewrites its buffer in
 * place, so tests that compare against the input keep a separate copy. Two gains are watched:
 * targetGain(), which drops as soon as a loud frame enters, is held and then released, and
 * postedGain(), the lowest smoothed gain of the last block. While the limiter is off, passBy()
 * keeps its look-ahead filled, and resume() comes between that and the next process().
 */
#include "effects/Limiter.h"

#include "engine/support/TestSignals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <thread>
#include <vector>

using tulvo::Limiter;
using tulvo::StereoFrame;

namespace
{

// Passes the same 12345u each time one is built, so loop cases that build their own Noise start
// alike and a failure can be repeated.
struct Noise : testing_support::TestNoise
{
    Noise() : TestNoise (12345u) {}
};

// Runs frames through in blocks, returning the output.
std::vector<StereoFrame> run (Limiter& limiter, std::vector<StereoFrame> frames, int blockFrames = 256)
{
    // The vector is a by-value copy processed in place, so the caller's input survives for
    // comparison. The last block is cut to what is left: 20000 frames in blocks of 256 make 78
    // full blocks and one of 32. blockFrames must be above zero, or done would not advance.
    for (std::size_t done = 0; done < frames.size(); done += (std::size_t) blockFrames)
        limiter.process (frames.data() + done, (int) std::min<std::size_t> ((std::size_t) blockFrames, frames.size() - done));
    return frames;
}

// Frames of a constant level with a single peak at frame 0.
std::vector<StereoFrame> peakThenConstant (int frames, float peak, float level)
{
    // The right channel mirrors the left, so both polarities are tested in one run. frames must be
    // at least 1, because frame 0 is written unchecked.
    std::vector<StereoFrame> v ((std::size_t) frames, StereoFrame { level, -level });
    v[0] = { peak, -peak };
    return v;
}

} // namespace

TEST (Limiter, WindowIsOneRisingHalfSineSharedByEveryLimiter)
{
    const float* w = Limiter::window();
    float sum = 0.0f;
    for (int k = 0; k < 32; ++k)
    {
        // The window is symmetric over 64 frames and its rising half of 32 is read here, so each
        // value counts twice. The doubled sum must be 1, or smoothing would alter a steady gain.
        sum += 2.0f * w[k];
        if (k > 0)
        {
            EXPECT_GT (w[k], w[k - 1]);
        }
        // Dividing by the last value cancels the scaling and leaves the bare shape. With 65 as
        // divisor the sine's zeros fall just outside the 64 positions, so even w[0] is above zero.
        EXPECT_NEAR (w[k] / w[31], std::sin ((k + 1) * M_PI / 65.0) / std::sin (32 * M_PI / 65.0), 1e-6);
    }
    EXPECT_NEAR (sum, 1.0f, 1e-6f);

    // Built once, whichever thread comes first.
    const float* seen[4] {};
    std::vector<std::thread> threads;
    // Each thread writes its own element of seen, so no lock is needed, and the joins finish
    // before the array is read. Addresses are compared, not contents.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back ([&seen, t] { Limiter l; seen[t] = Limiter::window(); });
    for (auto& t : threads)
        t.join();
    for (const float* p : seen)
        EXPECT_EQ (p, w);
}

TEST (Limiter, AtOrBelowTheCeilingItIsTheInputDelayedByItsLookAhead)
{
    struct Case { int lookAhead; int latency; };
    // Latency runs from 1 frame at value 0 to 64 frames at 127. Values outside that range act as
    // the nearest end: 200 gives 64 frames and -5 gives 1.
    const Case cases[] = { { 127, 64 }, { 0, 1 }, { 64, 32 }, { 100, 50 }, { 200, 64 }, { -5, 1 } };

    for (const Case& c : cases)
    {
        Limiter limiter;  // straight from construction: the gain history starts at unity
        limiter.setLookAhead (c.lookAhead);
        EXPECT_EQ (limiter.latency(), c.latency);

        Noise noise;
        std::vector<StereoFrame> in (3000);
        // Frames 7, 507, 1007 and so on sit exactly on the ceiling, which must still count as
        // within it and leave the gain at 1.
        for (std::size_t i = 0; i < in.size(); ++i)
            in[i] = i % 500 == 7 ? StereoFrame { 32767.0f, -32767.0f } : StereoFrame { noise.next (32767.0f), noise.next (32767.0f) };

        const auto out = run (limiter, in, 100);
        for (int n = 0; n < (int) in.size(); ++n)
        {
            const StereoFrame expected = n < c.latency ? StereoFrame { 0.0f, 0.0f } : in[(std::size_t) (n - c.latency)];
            // Exact equality is intended: if rounding in the smoothing moved the gain even
            // slightly off 1, quiet material would no longer pass through unchanged.
            ASSERT_EQ (out[(std::size_t) n].left, expected.left) << "look-ahead " << c.lookAhead << " frame " << n;
            ASSERT_EQ (out[(std::size_t) n].right, expected.right) << "look-ahead " << c.lookAhead << " frame " << n;
        }
        EXPECT_EQ (limiter.targetGain(), 1.0f);
        EXPECT_EQ (limiter.postedGain(), 1.0f);
    }
}

TEST (Limiter, NoSampleEverExceedsTheCeiling)
{
    const float spikes[] = { 32768.0f, 65534.0f, 1e6f, -3e9f, std::numeric_limits<float>::max(),
                             std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                             std::numeric_limits<float>::quiet_NaN() };

    for (int lookAhead : { 127, 64, 0 })
        for (int release : { 0, 127 })
            for (int shape : { 0, 1 })
            {
                Limiter limiter;
                limiter.setLookAhead (lookAhead);
                limiter.setRelease (release);
                limiter.setReleaseShape (shape);
                limiter.setHostRate (44100);

                Noise noise;
                std::vector<StereoFrame> in (20000);
                for (std::size_t i = 0; i < in.size(); ++i)
                {
                    // Noise at ten times the ceiling, with single-sample spikes.
                    in[i] = { noise.next (327670.0f), noise.next (327670.0f) };
                    // Below frame 12000 the quotient i / 997 runs from 0 to 11, so all eight
                    // spikes are used at least once, infinities and NaN included.
                    if (i % 997 == 500)
                        in[i].left = spikes[(i / 997) % (sizeof spikes / sizeof spikes[0])];
                    // From frame 12000 on, lone spikes stand in silence 1499 frames apart, so the
                    // gain falls and recovers without noise around it. The quotient runs from 9 to
                    // 13 here, which picks spikes 1 to 5.
                    if (i >= 12000)
                        in[i] = i % 1499 == 3 ? StereoFrame { spikes[(i / 1499) % 8], 0.0f } : StereoFrame { 0.0f, 0.0f };
                }

                const auto out = run (limiter, in);
                for (const StereoFrame& f : out)
                {
                    ASSERT_TRUE (std::isfinite (f.left) && std::isfinite (f.right));
                    ASSERT_LE (std::fabs (f.left), 32767.0f) << lookAhead << " " << release << " " << shape;
                    ASSERT_LE (std::fabs (f.right), 32767.0f);
                }
            }
}

TEST (Limiter, FullLookAheadBringsAPeakDownBeforeItLeaves)
{
    Limiter limiter;
    // The peak is twice the ceiling, so the target gain is 0.5. It leaves at frame 64, when the
    // held 0.5 has filled the 64-frame window and the smoothed gain is fully down: 65534 * 0.5 =
    // 32767.
    const auto out = run (limiter, peakThenConstant (200, 65534.0f, 0.0f));
    EXPECT_FLOAT_EQ (limiter.postedGain(), 0.5f);
    EXPECT_LE (out[64].left, 32767.0f);
    EXPECT_GE (out[64].left, 32766.9f);
    EXPECT_GE (out[64].right, -32767.0f);
    EXPECT_LE (out[64].right, -32766.9f);
}

TEST (Limiter, WithoutLookAheadAPeakLeavesAfterOneFrameClamped)
{
    Limiter limiter;
    limiter.setLookAhead (0);
    // One frame of latency is too short for the smoothed gain to come down, so the clamp has to
    // cut 100000 to exactly 32767, on both signs.
    const auto out = run (limiter, peakThenConstant (10, 100000.0f, 0.0f));
    EXPECT_EQ (out[0].left, 0.0f);
    EXPECT_EQ (out[1].left, 32767.0f);
    EXPECT_EQ (out[1].right, -32767.0f);
}

TEST (Limiter, ReleaseLengthFollowsValueAndRate)
{
    struct Case { int value; int rate; int frames; };
    // Value 0 means 5 ms and 127 means 2 s, with fractions dropped: 44100 * 0.005 = 220.5 gives
    // 220 frames. At a rate of 100 the product is 0.5, and the length is raised to one frame. The
    // middle is not linear: 64 at 48000 gives 4914 frames, about 102 ms.
    const Case cases[] = { { 0, 44100, 220 }, { 127, 44100, 88200 }, { 127, 96000, 192000 }, { 0, 100, 1 }, { 0, 1, 1 }, { 64, 48000, 4914 } };

    for (const Case& c : cases)
    {
        Limiter limiter;
        limiter.setHostRate (c.rate);
        limiter.setRelease (c.value);
        EXPECT_EQ (limiter.releaseLength(), c.frames) << c.value << " at " << c.rate;

        // The value arrives first and the rate with the first block.
        Limiter early;
        early.setRelease (c.value);
        early.setHostRate (c.rate);
        EXPECT_EQ (early.releaseLength(), c.frames) << c.value << " at " << c.rate;
    }
}

TEST (Limiter, GainReturnsToExactlyUnityAfterHoldAndRelease)
{
    for (int shape : { 0, 1 })
        for (int release : { 0, 40, 127 })
        {
            Limiter limiter;
            limiter.setHostRate (44100);
            limiter.setRelease (release);
            limiter.setReleaseShape (shape);
            const int releaseFrames = limiter.releaseLength();

            // Frame 0 lowers the gain; 63 more frames hold it; the release
            // steps run in the next releaseFrames frames.
            std::vector<StereoFrame> frame (1);
            // One entry per frame, which is why the blocks here are a single frame long:
            // targetGain() can only be read between calls to process().
            std::vector<float> targets;
            const int total = 64 + releaseFrames + 200;
            for (int n = 0; n < total; ++n)
            {
                frame[0] = n == 0 ? StereoFrame { 4.0f * 32767.0f, 0.0f } : StereoFrame { 1000.0f, -1000.0f };
                limiter.process (frame.data(), 1);
                targets.push_back (limiter.targetGain());
            }

            EXPECT_FLOAT_EQ (targets[0], 0.25f);
            EXPECT_EQ (targets[63], 0.25f) << "held";
            // Index 63 is the last held frame, so the release's first step lands on 64 and its
            // last on 63 + releaseFrames. With 220 frames the target is still below 1 at index 282
            // and exactly 1 at 283.
            EXPECT_LT (targets[(std::size_t) (62 + releaseFrames)], 1.0f) << shape << " " << release;
            EXPECT_EQ (targets[(std::size_t) (63 + releaseFrames)], 1.0f) << shape << " " << release;

            // Linear steps are equal; exponential steps keep one ratio.
            const std::size_t a = 64, b = (std::size_t) (64 + releaseFrames / 2);
            if (releaseFrames > 4)
            {
                // For the 220-frame release from 0.25, a linear step is 0.75 / 220 and an
                // exponential one multiplies by the 220th root of 4. Comparing the first pair of
                // targets with a pair halfway tells the shapes apart.
                if (shape == 0)
                    EXPECT_NEAR (targets[b + 1] - targets[b], targets[a + 1] - targets[a], 1e-6f);
                else
                    EXPECT_NEAR (targets[b + 1] / targets[b], targets[a + 1] / targets[a], 1e-5f);
            }

            // Once the history and the delayed frames are all unity and 1000,
            // the output is the input exactly again, and nothing more is posted.
            std::vector<StereoFrame> after (256, StereoFrame { 1000.0f, -1000.0f });
            limiter.process (after.data(), 256);
            for (const StereoFrame& f : after)
            {
                ASSERT_EQ (f.left, 1000.0f);
                ASSERT_EQ (f.right, -1000.0f);
            }
            EXPECT_EQ (limiter.postedGain(), 1.0f);
        }
}

TEST (Limiter, ReleaseUnderWayKeepsItsLengthAndShape)
{
    Limiter limiter;
    limiter.setHostRate (44100);
    limiter.setRelease (0);  // 220 frames
    std::vector<StereoFrame> frame (1);
    for (int n = 0; n < 100; ++n)
    {
        frame[0] = n == 0 ? StereoFrame { 65534.0f, 0.0f } : StereoFrame { 0.0f, 0.0f };
        limiter.process (frame.data(), 1);
    }
    limiter.setRelease (127);
    limiter.setReleaseShape (1);
    // The frame is not refilled: it holds the output of frame 99, which is the silent frame 35, so
    // silence keeps going in. The release must end at frame 63 + 220 = 283 as it began; the new
    // setting would take 88200 frames.
    for (int n = 100; n <= 63 + 220; ++n)
        limiter.process (frame.data(), 1);
    EXPECT_EQ (limiter.targetGain(), 1.0f);
}

TEST (Limiter, PostsTheLowestSmoothedGainOfEachBlock)
{
    Limiter limiter;
    EXPECT_EQ (limiter.postedGain(), 1.0f);

    std::vector<StereoFrame> quiet (256, StereoFrame { 1000.0f, 1000.0f });
    limiter.process (quiet.data(), 256);
    EXPECT_EQ (limiter.postedGain(), 1.0f);

    auto loud = peakThenConstant (256, 2.0f * 32767.0f, 0.0f);
    limiter.process (loud.data(), 256);
    EXPECT_FLOAT_EQ (limiter.postedGain(), 0.5f);

    // Released after hold and 5 ms, the next block posts unity again.
    limiter.setRelease (0);
    // quiet is processed in place, so each round feeds the previous output back in. It stays at or
    // below 1000 and asks for no new reduction.
    for (int b = 0; b < 10; ++b)
        limiter.process (quiet.data(), 256);
    EXPECT_EQ (limiter.postedGain(), 1.0f);
}

TEST (Limiter, ResetForgetsHeldFramesAndReduction)
{
    Limiter limiter;
    std::vector<StereoFrame> loud (256, StereoFrame { 100000.0f, -100000.0f });
    limiter.process (loud.data(), 256);
    EXPECT_LT (limiter.targetGain(), 1.0f);

    limiter.reset();
    EXPECT_EQ (limiter.targetGain(), 1.0f);
    EXPECT_EQ (limiter.postedGain(), 1.0f);

    // At a level of 5, any gain left over from the loud block would show as a value below 5.
    std::vector<StereoFrame> in (200, StereoFrame { 5.0f, -5.0f });
    const auto out = run (limiter, in);
    for (int n = 0; n < 64; ++n)
        ASSERT_EQ (out[(std::size_t) n].left, 0.0f) << n;  // silence, not frames from before
    for (int n = 64; n < 200; ++n)
        ASSERT_EQ (out[(std::size_t) n].left, 5.0f) << n;
}

// Off for a while, then on again: the frames that went by while it was off
// fill its look-ahead, so the output carries on delayed by its latency as if
// it had been on all along, never with a gap of silence.
TEST (Limiter, SwitchedBackOnItContinuesFromTheFramesThatWentBy)
{
    struct Case
    {
        int lookAhead;
        int bypassedFrames;  // in blocks of at most 100
    };
    const Case cases[] = { { 127, 300 }, { 127, 64 }, { 127, 10 }, { 64, 1 }, { 0, 77 }, { 100, 1000 } };
    for (const Case& c : cases)
    {
        Limiter limiter;
        limiter.setLookAhead (c.lookAhead);
        Noise noise;
        std::vector<StereoFrame> stream (500 + (std::size_t) c.bypassedFrames + 500);
        for (StereoFrame& f : stream)
            f = { noise.next (30000.0f), noise.next (30000.0f) };

        // The limiter works on this copy, while stream keeps the untouched frames that the delayed
        // output is compared with.
        std::vector<StereoFrame> work = stream;
        StereoFrame* p = work.data();
        limiter.process (p, 500);
        for (int done = 0; done < c.bypassedFrames; done += 100)
            limiter.passBy (p + 500 + done, std::min (100, c.bypassedFrames - done));
        limiter.resume();
        StereoFrame* after = p + 500 + c.bypassedFrames;
        limiter.process (after, 500);

        for (int n = 0; n < c.bypassedFrames; ++n)
            ASSERT_EQ (p[500 + n].left, stream[(std::size_t) (500 + n)].left) << "passing by changes nothing";
        const int latency = limiter.latency();
        const std::size_t t0 = 500 + (std::size_t) c.bypassedFrames;
        for (int n = 0; n < 500; ++n)
        {
            // When fewer frames went by than the latency, the expected ones reach back before the
            // switch-off. With 10 bypassed and a latency of 64, the first is stream[446], which
            // went in through process(), so both calls must fill the same history.
            const StereoFrame expected = stream[t0 + (std::size_t) n - (std::size_t) latency];
            ASSERT_EQ (after[n].left, expected.left) << "look-ahead " << c.lookAhead << ", bypassed "
                                                     << c.bypassedFrames << ", frame " << n;
            ASSERT_EQ (after[n].right, expected.right) << "frame " << n;
        }
    }
}

// A peak that went by while the limiter was off is still ahead of the output
// when it comes back on: it leaves lowered by the gain, not just clamped.
TEST (Limiter, APeakHeldFromTheBypassLeavesLoweredWhenSwitchedOn)
{
    Limiter limiter;
    std::vector<StereoFrame> passed (100, StereoFrame { 20000.0f, -20000.0f });
    passed[60] = { 65534.0f, -65534.0f };
    limiter.passBy (passed.data(), 100);
    limiter.resume();
    // No process() call has run yet, so resume() itself must work out the gain from the held
    // frames.
    EXPECT_FLOAT_EQ (limiter.targetGain(), 0.5f);

    std::vector<StereoFrame> out (200, StereoFrame { 20000.0f, -20000.0f });
    limiter.process (out.data(), 200);
    // The look-ahead held frames 36..99 of the bypass; the peak is the 25th out.
    EXPECT_NEAR (out[24].left, 32767.0f, 2.0f);
    EXPECT_NEAR (out[24].right, -32767.0f, 2.0f);
    // The reduction is already complete on the first frame out, 20000 * 0.5 = 10000, although the
    // peak follows 24 frames later.
    EXPECT_NEAR (out[0].left, 10000.0f, 2.0f);
    EXPECT_NEAR (out[30].left, 10000.0f, 2.0f);
    for (const StereoFrame& f : out)
        ASSERT_LE (std::fabs (f.left), 32767.0f);
}
