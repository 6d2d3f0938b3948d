/*
 * Checks the stereo chorus from its audio output and from the state its two delay lines expose.
 * The helpers measure the pre-delay filter through its impulse response and recover each line's
 * delay by sending a ramp through the whole effect, so the sweep is tested as it is heard. The
 * tests then cover gains, sweep limits, LFO phase, the bypass for quiet input and reset.
 * Processing is in place and state carries over between blocks, so tests that need the input later
 * keep a copy.
 */
#include "effects/Chorus.h"

#include "engine/support/TestSignals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <vector>

using tulvo::Chorus;
using tulvo::ChorusFilter;
using tulvo::ChorusLine;
using tulvo::StereoFrame;

namespace
{

struct Noise : testing_support::TestNoise
{
    Noise() : TestNoise (777u) {}
};

// Works in place and cuts the last block to what is left: 5000 frames in blocks of 256 end with
// one of 136.
void run (Chorus& chorus, std::vector<StereoFrame>& frames, int blockFrames = 256)
{
    for (std::size_t done = 0; done < frames.size(); done += (std::size_t) blockFrames)
        chorus.process (frames.data() + done, (int) std::min<std::size_t> ((std::size_t) blockFrames, frames.size() - done));
}

// Magnitude response of the pre-delay filter at f Hz, from its impulse response.
double magnitudeAt (int sampleRate, double hz)
{
    ChorusFilter filter;
    filter.setSampleRate (sampleRate);
    // Long enough for the filter's tail to die away, so cutting it off here does not distort the
    // sum below.
    std::vector<float> impulse (8192, 0.0f);
    impulse[0] = 1.0f;
    filter.process (impulse.data(), impulse.data(), (int) impulse.size());

    std::complex<double> sum = 0.0;
    // Evaluates the Fourier sum at a single frequency, which need not fall on an FFT bin.
    for (std::size_t n = 0; n < impulse.size(); ++n)
        sum += (double) impulse[n] * std::polar (1.0, -2.0 * M_PI * hz * (double) n / sampleRate);
    return std::abs (sum);
}

double minus3dBFrequency (int sampleRate)
{
    const double dc = magnitudeAt (sampleRate, 0.0);
    // Bisects for the point where the gain has dropped to 0.707 of the DC gain. This relies on the
    // response being above that at lo, below it at hi and crossing it once; 40 halvings make the
    // remaining interval negligible.
    double lo = 100.0, hi = sampleRate * 0.45;
    for (int i = 0; i < 40; ++i)
    {
        const double mid = (lo + hi) * 0.5;
        (magnitudeAt (sampleRate, mid) / dc > std::sqrt (0.5) ? lo : hi) = mid;
    }
    return lo;
}

// The delay each line applies, frame by frame, measured through the audio:
// a rising ramp goes in; the pre-delay filter's output for it is known, so
// each wet sample tells where between two ring entries it was read.
struct SweepMeasurement
{
    std::vector<double> left, right;
};

SweepMeasurement measureSweep (int rate, int depth, int frames)
{
    Chorus chorus;
    chorus.setHostRate (rate);
    // Goes with the wet gain of 0.875 that is divided out further down; changing one means
    // changing the other.
    chorus.setMix (119);
    chorus.setFrequency (35);
    chorus.setDepth (depth);

    // A steadily rising input makes every filtered value occur once, so a wet sample can be traced
    // back to a single place in time.
    std::vector<float> ramp ((std::size_t) frames);
    for (int n = 0; n < frames; ++n)
        ramp[(std::size_t) n] = 0.01f * (float) n;

    std::vector<float> filtered = ramp;
    ChorusFilter filter;
    filter.setSampleRate (rate);
    // The filter keeps its state between chunks, so the result continues without a seam.
    for (int done = 0; done < frames; done += 64)
        filter.process (filtered.data() + done, filtered.data() + done, std::min (64, frames - done));

    std::vector<StereoFrame> buffer ((std::size_t) frames);
    for (int n = 0; n < frames; ++n)
        buffer[(std::size_t) n] = { ramp[(std::size_t) n], ramp[(std::size_t) n] };
    run (chorus, buffer);

    auto delays = [&] (bool leftChannel) {
        std::vector<double> d ((std::size_t) frames, 0.0);
        // By now the ring holds nothing but ramp. Earlier entries stay 0, and callers must start
        // at 3000 as well.
        for (int n = 3000; n < frames; ++n)
        {
            const float out = leftChannel ? buffer[(std::size_t) n].left : buffer[(std::size_t) n].right;
            const double wet = ((double) out - (double) ramp[(std::size_t) n] * (double) ChorusLine::kDry) / 0.875;
            // The last ring entry at or below the wet value, among the entries written before this frame.
            const auto first = filtered.begin() + (n - 2047);
            // Finds the neighbours the line interpolated between. With n = 5000, m = 4899 and a
            // wet value a quarter of the way up from entry m, frac is 0.75 and the delay 100 +
            // 0.75 = 100.75 frames.
            const auto m = std::upper_bound (first, filtered.begin() + n, (float) wet) - filtered.begin() - 1;
            const double a = filtered[(std::size_t) m + 1], b = filtered[(std::size_t) m];
            const double frac = (a - wet) / (a - b);
            d[(std::size_t) n] = (double) (n - m - 1) + frac;
        }
        return d;
    };

    return { delays (true), delays (false) };
}

} // namespace

TEST (Chorus, FilterRowsHaveUnityGainAtDcAndTheirCornerNear4kHz)
{
    struct Case { int rate; double lo, hi; };
    // The corner the rows give at the rates they serve.
    const Case cases[] = { { 44100, 4350, 4450 }, { 46000, 4550, 4650 }, { 48000, 4380, 4480 }, { 56000, 5120, 5220 },
                           { 88200, 4150, 4250 }, { 96000, 4150, 4250 } };

    for (const Case& c : cases)
    {
        EXPECT_NEAR (magnitudeAt (c.rate, 0.0), 1.0, 5e-4) << c.rate;
        const double corner = minus3dBFrequency (c.rate);
        EXPECT_GT (corner, c.lo) << c.rate;
        EXPECT_LT (corner, c.hi) << c.rate;
    }

    // Each first-order section on its own has unity gain at DC: 2g / (1 + p).
    for (int rate : { 44100, 48000, 96000, 192000 })
    {
        const auto& k = ChorusFilter::coefficientsFor (rate);
        EXPECT_NEAR (2.0 * k.g2 / (1.0 + k.p2), 1.0, 5e-4) << rate;
        EXPECT_NEAR (2.0 * k.g3 / (1.0 + k.p3), 1.0, 5e-4) << rate;
        // The same check for the second-order section, whose outer numerator terms are both b0: at
        // DC every delay counts as 1, leaving the plain sums.
        EXPECT_NEAR ((2.0 * k.b0 + k.b1) / (1.0 + k.a1 + k.a2), 1.0, 5e-4) << rate;
    }
}

TEST (Chorus, FilterRowIsChosenByRateBand)
{
    struct Case { int rate; int sameAs; };
    const Case cases[] = { { 8000, 44100 }, { 46000, 44100 }, { 46001, 48000 }, { 56000, 48000 },
                           { 56001, 88200 }, { 93000, 88200 }, { 93001, 192000 } };
    // Compares addresses, so two rates match only if they get the very same row. The upper end of
    // a band belongs to it: 46000 is still in the first, 46001 in the next.
    for (const Case& c : cases)
        EXPECT_EQ (&ChorusFilter::coefficientsFor (c.rate), &ChorusFilter::coefficientsFor (c.sameAs)) << c.rate;

    EXPECT_NE (&ChorusFilter::coefficientsFor (46000), &ChorusFilter::coefficientsFor (46001));
    EXPECT_NE (&ChorusFilter::coefficientsFor (56000), &ChorusFilter::coefficientsFor (56001));
    EXPECT_NE (&ChorusFilter::coefficientsFor (93000), &ChorusFilter::coefficientsFor (93001));
}

TEST (Chorus, MixZeroGivesTheDryGainExactly)
{
    for (int depth : { 0, 90, 127 })
        for (int frequency : { 0, 35, 127 })
        {
            Chorus chorus;
            chorus.setHostRate (48000);
            chorus.setMix (0);
            chorus.setDepth (depth);
            chorus.setFrequency (frequency);

            Noise noise;
            std::vector<StereoFrame> in (5000);
            for (StereoFrame& f : in)
                f = { noise.next (30000.0f), noise.next (30000.0f) };
            auto out = in;
            run (chorus, out, 100);
            for (std::size_t n = 0; n < in.size(); ++n)
            {
                // An exact comparison: at mix 0 not even a rounding trace of the wet signal may be
                // added, whatever the sweep does.
                ASSERT_EQ (out[n].left, in[n].left * 0.7f) << n;
                ASSERT_EQ (out[n].right, in[n].right * 0.7f) << n;
            }
        }
}

TEST (Chorus, SweepStaysWithinItsLimitsWithTheRightLineHalfAPeriodBehind)
{
    struct Case { int rate; float leftLow, leftHigh, rightLow, rightHigh; };
    const Case cases[] = { { 44100, 68, 230, 83, 247 }, { 48000, 74, 250, 90, 268 } };

    for (const Case& c : cases)
    {
        Chorus chorus;
        chorus.setHostRate (c.rate);
        // Read at the default depth, while the measurement below sets depth 90; the table has to
        // hold for both.
        EXPECT_EQ (chorus.leftLine().lowestDelay(), c.leftLow);
        EXPECT_EQ (chorus.leftLine().highestDelay(), c.leftHigh);
        EXPECT_EQ (chorus.rightLine().lowestDelay(), c.rightLow);
        EXPECT_EQ (chorus.rightLine().highestDelay(), c.rightHigh);

        // 0.55 Hz: one LFO period in frames.
        const double period = 4294967296.0 / std::floor (0.55f * 4294967296.0 / c.rate);
        // Leaves more than a full period after the 3000 skipped frames, and enough overlap for the
        // half-period comparison.
        const int frames = (int) (1.6 * period);
        const auto sweep = measureSweep (c.rate, 90, frames);

        double leftMin = 1e9, leftMax = -1e9, rightMin = 1e9, rightMax = -1e9;
        for (int n = 3000; n < frames; ++n)
        {
            leftMin = std::min (leftMin, sweep.left[(std::size_t) n]);
            leftMax = std::max (leftMax, sweep.left[(std::size_t) n]);
            rightMin = std::min (rightMin, sweep.right[(std::size_t) n]);
            rightMax = std::max (rightMax, sweep.right[(std::size_t) n]);
        }
        EXPECT_GE (leftMin, c.leftLow - 0.05) << c.rate;
        EXPECT_LE (leftMax, c.leftHigh + 0.05) << c.rate;
        // Being inside the limits is not enough: the sweep must also come within 1.5 frames of
        // each, or one that barely moves would pass.
        EXPECT_LT (leftMin, c.leftLow + 1.5) << c.rate;
        EXPECT_GT (leftMax, c.leftHigh - 1.5) << c.rate;
        EXPECT_GE (rightMin, c.rightLow - 0.05) << c.rate;
        EXPECT_LE (rightMax, c.rightHigh + 0.05) << c.rate;
        EXPECT_LT (rightMin, c.rightLow + 1.5) << c.rate;
        EXPECT_GT (rightMax, c.rightHigh - 1.5) << c.rate;

        // Scaled to its own limits, the right sweep is the left one half a
        // period later, and clearly not the left one at the same time.
        const int half = (int) std::lround (period * 0.5);
        double shifted = 0.0, aligned = 0.0;
        for (int n = 3000; n + half < frames; ++n)
        {
            // Maps both sweeps to 0 to 1, since the two lines have different limits and could not
            // be compared in frames.
            const double r = (sweep.right[(std::size_t) n] - c.rightLow) / (c.rightHigh - c.rightLow);
            const double l = (sweep.left[(std::size_t) (n + half)] - c.leftLow) / (c.leftHigh - c.leftLow);
            const double now = (sweep.left[(std::size_t) n] - c.leftLow) / (c.leftHigh - c.leftLow);
            shifted = std::max (shifted, std::fabs (r - l));
            aligned = std::max (aligned, std::fabs (r - now));
        }
        EXPECT_LT (shifted, 0.01) << c.rate;
        EXPECT_GT (aligned, 0.9) << c.rate;
    }
}

TEST (Chorus, FullDepthNeverReadsTheFrameAboutToBeOverwritten)
{
    // At depth 2 the sweep's low end is -13 frames; kept at one frame behind
    // the write it never reaches back to audio a ring's length old.
    Chorus reference;
    reference.setDepth (127);
    const double high = reference.leftLine().highestDelay();

    // 90000 frames are more than one LFO period at this setting, so the sweep passes its low end.
    const auto sweep = measureSweep (44100, 127, 90000);
    double lowest = 1e9, highest = -1e9;
    for (int n = 3000; n < 90000; ++n)
    {
        lowest = std::min (lowest, sweep.left[(std::size_t) n]);
        highest = std::max (highest, sweep.left[(std::size_t) n]);
    }
    EXPECT_GE (lowest, 0.95);
    EXPECT_LT (lowest, 1.05);
    EXPECT_LE (highest, high + 0.05);

    // An impulse is heard once, near its delay, and never again a ring's
    // length later, wherever in the LFO period it comes.
    // Frequency 85 is 6.4 Hz: slow enough for the smoothed sweep to reach its low end.
    const int period = 44100 * 10 / 64;
    for (int offset = 0; offset < period; offset += 50)
    {
        Chorus chorus;
        chorus.setHostRate (44100);
        chorus.setMix (127);
        chorus.setDepth (127);
        chorus.setFrequency (85);

        // The faint constant signal stays above the quiet level, so the bypass cannot hide a late
        // repeat. It is also far enough below 0.01 not to trip the check itself.
        std::vector<StereoFrame> in ((std::size_t) offset + 4200, StereoFrame { 0.001f, 0.001f });
        in[(std::size_t) offset] = { 10000.0f, 10000.0f };
        run (chorus, in);
        // The wanted echo is over after 800 frames. The run goes on to 4200, well past the 2047
        // frames that measureSweep looks back over.
        for (std::size_t n = (std::size_t) offset + 800; n < in.size(); ++n)
        {
            ASSERT_LT (std::fabs (in[n].left), 0.01f) << "offset " << offset << " frame " << n;
            ASSERT_LT (std::fabs (in[n].right), 0.01f) << "offset " << offset << " frame " << n;
        }
    }
}

TEST (Chorus, ExtremeSettingsStayFiniteAtEveryRate)
{
    for (int rate : { 8000, 44100, 48000, 96000, 192000, 384000 })
        for (int depth : { 0, 127 })
            for (int frequency : { 0, 127 })
            {
                Chorus chorus;
                chorus.setHostRate (rate);
                chorus.setMix (127);
                chorus.setDepth (depth);
                chorus.setFrequency (frequency);

                Noise noise;
                std::vector<StereoFrame> in (20000);
                for (StereoFrame& f : in)
                    f = { noise.next (1e6f), noise.next (1e6f) };
                run (chorus, in, 256);
                for (const StereoFrame& f : in)
                    ASSERT_TRUE (std::isfinite (f.left) && std::isfinite (f.right)) << rate;
            }
}

TEST (Chorus, QuietInputIsPassedDryExactlyAfter3000Samples)
{
    Chorus chorus;
    chorus.setHostRate (44100);

    Noise noise;
    std::vector<StereoFrame> loud (1000);
    for (StereoFrame& f : loud)
        f = { noise.next (10000.0f), noise.next (10000.0f) };
    run (chorus, loud);

    // Below 2^-16 counts as quiet. The chunk of 64 in which the count reaches
    // 3000 is already passed dry.
    const float quiet = 1.5e-5f;
    // 1.5e-5 lies just under 2^-16, about 1.526e-5. Feeding blocks of 64 puts the switch at a
    // known frame: 46 x 64 = 2944 starts the chunk in which the count reaches 3000.
    std::vector<StereoFrame> in (6000, StereoFrame { quiet, -quiet });
    auto out = in;
    run (chorus, out, 64);
    for (std::size_t n = 0; n < out.size(); ++n)
    {
        if (n >= 2944)
        {
            ASSERT_EQ (out[n].left, quiet * 0.7f) << n;
            ASSERT_EQ (out[n].right, -quiet * 0.7f) << n;
        }
    }
    EXPECT_NE (out[100].left, quiet * 0.7f);  // the wet tail of the loud part
}

TEST (Chorus, AfterTheQuietBypassTheLfoIsWhereAnUninterruptedOneWouldBe)
{
    Chorus bypassed, running;
    for (Chorus* c : { &bypassed, &running })
    {
        c->setHostRate (48000);
        c->setFrequency (90);
    }

    Noise noise;
    std::vector<StereoFrame> start (2000);
    for (StereoFrame& f : start)
        f = { noise.next (1000.0f), noise.next (1000.0f) };
    auto a = start, b = start;
    run (bypassed, a);
    run (running, b);

    // Digital silence for one, a small signal above the quiet level for the other.
    std::vector<StereoFrame> silence (20000, StereoFrame { 0.0f, 0.0f });
    // 2e-5 is just above the quiet level, so this instance goes on computing while the other is
    // bypassed.
    std::vector<StereoFrame> murmur (20000, StereoFrame { 2e-5f, -2e-5f });
    run (bypassed, silence);
    run (running, murmur);
    // Exact zero shows that the bypass has really set in; without that the phase comparison would
    // prove nothing.
    EXPECT_EQ (silence.back().left, 0.0f);

    EXPECT_EQ (bypassed.leftLine().lfoPhase(), running.leftLine().lfoPhase());
    EXPECT_EQ (bypassed.rightLine().lfoPhase(), running.rightLine().lfoPhase());

    // With the same signal again, the two agree once the rings hold only it.
    std::vector<StereoFrame> again (6000);
    for (StereoFrame& f : again)
        f = { noise.next (1000.0f), noise.next (1000.0f) };
    a = again;
    b = again;
    run (bypassed, a);
    run (running, b);
    // Until here the rings may still hold silence in one instance and the murmur in the other. The
    // tolerance covers what is left in the filters.
    for (std::size_t n = 2600; n < again.size(); ++n)
    {
        ASSERT_NEAR (a[n].left, b[n].left, 1e-3f) << n;
        ASSERT_NEAR (a[n].right, b[n].right, 1e-3f) << n;
    }
}

TEST (Chorus, FrequencySetsTheLfoRateAndTheRateChangeRetunesIt)
{
    struct Case { int value; float hz; };
    // Between 0.1 and 50 Hz the curve is exponential, so 64 gives about 2.3 Hz. Value 35 is
    // expected at 0.55, slightly off the 0.554 of the curve.
    const Case cases[] = { { 35, 0.55f }, { 0, 0.1f }, { 127, 50.0f }, { 64, (float) std::exp (std::log (0.1) + std::log (500.0) * 64 / 127.0) } };

    for (const Case& c : cases)
        for (int rate : { 44100, 96000 })
        {
            Chorus chorus;
            chorus.setFrequency (c.value);  // before the rate is known
            chorus.setHostRate (rate);
            const std::uint32_t start = chorus.leftLine().lfoPhase();
            std::vector<StereoFrame> block (1000, StereoFrame { 1.0f, 1.0f });
            run (chorus, block);
            // Cut to a whole step per frame: 0.55 Hz at 44100 gives 53565. At 50 Hz 1000 frames
            // take the phase past 2^32, and the unsigned arithmetic on both sides wraps alike.
            const auto increment = (std::uint32_t) ((double) c.hz * 4294967296.0 / rate);
            EXPECT_EQ (chorus.leftLine().lfoPhase() - start, 1000u * increment) << c.value << " at " << rate;
            // Half of the 32-bit range, so the right line stays half a period from the left at any
            // rate.
            EXPECT_EQ (chorus.rightLine().lfoPhase() - chorus.leftLine().lfoPhase(), 0x80000000u);
        }
}

TEST (Chorus, ResetClearsWhatWasHeldBeforeItWasSwitchedOff)
{
    Chorus chorus;
    chorus.setHostRate (44100);
    chorus.setMix (127);
    std::vector<StereoFrame> loud (3000, StereoFrame { 20000.0f, -20000.0f });
    run (chorus, loud);

    chorus.reset();
    EXPECT_EQ (chorus.leftLine().lfoPhase(), 0u);
    EXPECT_EQ (chorus.rightLine().lfoPhase(), 0x80000000u);

    std::vector<StereoFrame> soft (1000, StereoFrame { 1.0f, -1.0f });
    run (chorus, soft);
    for (const StereoFrame& f : soft)
    {
        // Dry gain 0.7 plus a wet part of at most about 1.01. Anything left in the ring from the
        // 20000 played before would go far beyond that.
        ASSERT_LE (std::fabs (f.left), 1.0f * 0.7f + 1.01f);
        ASSERT_LE (std::fabs (f.right), 1.0f * 0.7f + 1.01f);
    }
}
