#include "effects/Distortion.h"

#include "engine/support/EngineTestSupport.h"

#include "engine/support/TestSignals.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <random>
#include <vector>

using tulvo::Distortion;
using tulvo::StereoFrame;

namespace
{

constexpr int kChunk = 256;  // internal frames, the render loop's largest chunk
constexpr int kRate = 176400;
constexpr double kTwoPi = 6.283185307179586476925;
constexpr float kFullScale = 32768.0f;

// At the usual internal rates the 723 Hz shelf sits so close to DC that its
// single-precision recurrence settles up to 1e-4 off a constant input; at this
// low rate it settles within 1e-6, which lets the static curves be read to
// five digits.
constexpr int kCurveRate = 16000;

struct Settings
{
    int type;
    int amount;
    int mix;
    int tone;
};

void apply (Distortion& d, const Settings& s)
{
    d.setType (s.type);
    d.setAmount (s.amount);
    d.setMix (s.mix);
    d.setTone (s.tone);
}

std::vector<StereoFrame> noise (int frames, float amplitude, unsigned seed)
{
    return testing_support::stereoNoise (frames, amplitude, seed);
}

// Runs a whole buffer through in chunks, as the render loop does.
void run (Distortion& d, std::vector<StereoFrame>& buffer, int rate = kRate, bool active = true, int chunk = kChunk)
{
    std::vector<StereoFrame> scratch ((std::size_t) chunk);
    const int frames = (int) buffer.size();
    for (int done = 0; done < frames; done += chunk)
        d.process (buffer.data() + done, std::min (chunk, frames - done), rate, scratch.data(), active);
}

std::vector<StereoFrame> runFresh (const Settings& s, std::vector<StereoFrame> buffer, int rate = kRate)
{
    Distortion d;
    apply (d, s);
    run (d, buffer, rate);
    return buffer;
}

void expectSameBits (const std::vector<StereoFrame>& a, const std::vector<StereoFrame>& b, const char* what)
{
    ASSERT_EQ (a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i)
    {
        ASSERT_EQ (a[i].left, b[i].left) << what << ", frame " << i;
        ASSERT_EQ (a[i].right, b[i].right) << what << ", frame " << i;
    }
}

double toDb (double gain) { return 20.0 * std::log10 (gain); }

} // namespace

//==============================================================================
// The static curve of every type: a constant input held until the tone shelf
// (unity at DC) has settled, on the +-1 scale. Expected values worked out in
// double precision from each shaper's formula.
TEST (Distortion, StaticCurves)
{
    struct Case
    {
        int type, amount, mix;
        float input, expected;
    };
    const Case cases[] = {
        { Distortion::overdrive, 127, 127, 0.5f, 1.0f },  // saturated at u = 3
        { Distortion::overdrive, 127, 127, -0.5f, -1.0f },
        { Distortion::overdrive, 0, 127, 0.8f, 0.382822772f },
        { Distortion::overdrive, 64, 127, 0.01f, 0.0810217843f },
        { Distortion::overdrive, 127, 64, 0.5f, 0.751968503f },
        { Distortion::foldback, 0, 127, 2.99f, 0.501450256f },  // u = 1.4986 folds to 0.5
        { Distortion::foldback, 40, 127, 0.9f, -0.571272206f },
        { Distortion::foldback, 90, 127, -0.5f, -0.582221985f },
        { Distortion::foldback, 20, 127, 0.3f, 0.358983099f },  // within +-1: untouched
        { Distortion::clip, 30, 127, 0.1f, 0.184896696f },
        { Distortion::clip, 30, 127, -0.9f, -1.0f },
        { Distortion::clip, 100, 127, 0.02f, 0.777666931f },
        // The held drive, +-10.2, is scaled to +-7 before the curve: there
        // it has reached 1 on the positive side and about -2.618 below.
        { Distortion::asym, 0, 127, 0.5f, 0.219423664f },
        { Distortion::asym, 64, 127, -0.3f, -1.78638649f },
        { Distortion::asym, 127, 127, 0.5f, 0.999998852f },
        { Distortion::asym, 127, 127, -0.5f, -2.61777291f },
        { Distortion::scream, 64, 127, 0.5f, 0.5f },  // the high-pass lets no DC reach the shaper
        { Distortion::scream, 127, 64, 0.5f, 0.251968503f },
        { Distortion::scream, 127, 127, 2.0f, 1.4f },
        { Distortion::scream, 127, 127, -2.0f, -1.4f },
        { Distortion::scream, 127, 0, 0.5f, 0.0f },
        { Distortion::quantize, 127, 127, 0.3f, 0.0f },  // two levels: steps of 0.5
        { Distortion::quantize, 127, 127, 0.7f, 0.5f },
        { Distortion::quantize, 127, 127, -0.7f, -0.5f },
        { Distortion::quantize, 127, 127, 1.0f, 1.0f },
        { Distortion::quantize, 127, 127, 0.99f, 0.5f },
        { Distortion::quantize, 0, 127, 0.001f, 0.0009765625f },  // 2048 levels
        { Distortion::quantize, 64, 127, 0.1f, 0.0967741935f },   // 62 levels
        { Distortion::sampleAndHold, 127, 127, 0.3f, 0.3f },
        { Distortion::sampleAndHoldClip, 127, 127, 0.1f, 1.0f },
        { Distortion::sampleAndHoldClip, 0, 127, 0.5f, 0.250593603f },
        { Distortion::sampleAndHoldAsym, 64, 127, 0.3f, 0.947762686f },
        { Distortion::sampleAndHoldAsym, 64, 127, -0.3f, -1.78638649f },
        { Distortion::sampleAndHoldAsym, 127, 127, -0.5f, -2.61777291f },
    };

    for (const Case& c : cases)
    {
        std::vector<StereoFrame> buffer (8192, StereoFrame { c.input * kFullScale, -c.input * kFullScale });
        buffer = runFresh ({ c.type, c.amount, c.mix, 64 }, buffer, kCurveRate);
        const float left = buffer.back().left / kFullScale, right = buffer.back().right / kFullScale;

        const float tolerance = 2e-5f + 2e-5f * std::fabs (c.expected);
        EXPECT_NEAR (left, c.expected, tolerance) << "type " << c.type << ", amount " << c.amount << ", mix " << c.mix << ", in " << c.input;

        // The right channel had the negated input.
        Distortion mirror;
        apply (mirror, { c.type, c.amount, c.mix, 64 });
        std::vector<StereoFrame> negated (8192, StereoFrame { -c.input * kFullScale, 0.0f });
        run (mirror, negated, kCurveRate);
        EXPECT_NEAR (right, negated.back().left / kFullScale, tolerance) << "type " << c.type << ": the channels differ";
    }
}

// The tone shelf: unity at DC, the "Distortion Tone" gain far above the 723 Hz
// corner, at the two common internal rates. Measured through the mix-0 path,
// which is the shelf alone.
TEST (Distortion, ToneShelfGains)
{
    struct Case
    {
        int rate, tone;
        double dbAt20k;  // the bilinear shelf at 20 kHz, worked out in double precision
    };
    const Case cases[] = {
        { 176400, 0, -9.99994 }, { 176400, 64, 0.07874 }, { 176400, 127, 9.99999 },
        { 192000, 0, -9.99994 }, { 192000, 64, 0.07874 }, { 192000, 127, 9.99999 },
    };

    for (const Case& c : cases)
    {
        const Settings settings { Distortion::clip, 90, 0, c.tone };

        const float level = 1000.0f;
        std::vector<StereoFrame> dc (16384, StereoFrame { level, level });
        dc = runFresh (settings, dc, c.rate);
        EXPECT_NEAR (toDb (dc.back().left / level), 0.0, 0.01) << c.rate << " tone " << c.tone;
        EXPECT_NEAR (toDb (dc.back().right / level), 0.0, 0.01) << c.rate << " tone " << c.tone;

        // A sine on the left and its cosine on the right: once settled the
        // sum of their squares is the squared gain at every frame.
        constexpr int kSettle = 8192, kMeasure = 8192;
        std::vector<StereoFrame> tone (kSettle + kMeasure);
        for (std::size_t n = 0; n < tone.size(); ++n)
        {
            const double phase = kTwoPi * 20000.0 / c.rate * (double) n;
            tone[n] = { (float) (level * std::sin (phase)), (float) (level * std::cos (phase)) };
        }
        tone = runFresh (settings, tone, c.rate);
        double power = 0.0;
        for (int n = kSettle; n < kSettle + kMeasure; ++n)
            power += (double) tone[n].left * tone[n].left + (double) tone[n].right * tone[n].right;
        const double gain = std::sqrt (power / kMeasure) / level;
        EXPECT_NEAR (toDb (gain), c.dbAt20k, 0.01) << c.rate << " tone " << c.tone;
    }
}

// With "Distortion Mix" 0 every type but "scream" is the tone shelf alone.
TEST (Distortion, MixZeroPassesOnlyTheTone)
{
    const auto input = noise (1000, 20000.0f, 1);
    for (int tone : { 0, 64, 127 })
    {
        const auto reference = runFresh ({ Distortion::clip, 0, 0, tone }, input);
        for (int type = 0; type < Distortion::kNumTypes; ++type)
        {
            if (type == Distortion::scream)
                continue;
            for (int amount : { 0, 64, 127 })
                expectSameBits (runFresh ({ type, amount, 0, tone }, input), reference, "mix 0");
        }

        // At Tone 64 the shelf is within 0.08 dB of flat.
        double error = 0.0, power = 0.0;
        for (std::size_t i = 0; i < input.size(); ++i)
        {
            error += std::pow (reference[i].left - input[i].left, 2.0);
            power += std::pow (input[i].left, 2.0);
        }
        if (tone == 64)
            EXPECT_LT (error / power, 1e-4);
        else
            EXPECT_GT (error / power, 0.01);
    }
}

// "Distortion Amount" 0 gives a hold increment of 1: every frame is taken,
// so "s&h" at full mix is the shelf alone.
TEST (Distortion, SampleAndHoldAtAmountZeroIsTheIdentity)
{
    const auto input = noise (1000, 20000.0f, 2);
    for (int tone : { 0, 64, 127 })
        expectSameBits (runFresh ({ Distortion::sampleAndHold, 0, 127, tone }, input),
                        runFresh ({ Distortion::clip, 0, 0, tone }, input), "s&h at amount 0");
}

// The held frame changes every 1 / increment frames: the output is the held
// signal through the shelf.
TEST (Distortion, SampleAndHoldTakesAFrameEveryPeriod)
{
    const auto input = noise (2000, 20000.0f, 3);
    for (int amount : { 1, 50, 127 })
    {
        const float a = (float) amount * 0.007874016f;
        const float increment = 1.0f / (a * 256.0f + 1.0f);
        std::vector<StereoFrame> held (input.size());
        float phase = 0.0f;
        StereoFrame holding { 0.0f, 0.0f };
        int captures = 0;
        for (std::size_t n = 0; n < input.size(); ++n)
        {
            phase += increment;
            if (phase >= 1.0f)
            {
                phase -= 1.0f;
                holding = input[n];
                ++captures;
            }
            held[n] = holding;
        }
        EXPECT_NEAR (captures, (double) input.size() * increment, 1.5) << amount;

        expectSameBits (runFresh ({ Distortion::sampleAndHold, amount, 127, 64 }, input),
                        runFresh ({ Distortion::clip, 0, 0, 64 }, held), "held signal");
    }
}

// "scream" with mix 0 is the shaped signal only: the high-passed input,
// shaped and low-passed. A tone well above the high-pass comes through.
TEST (Distortion, ScreamAtMixZeroIsTheShapedSignalOnly)
{
    std::vector<StereoFrame> tone (8192);
    for (std::size_t n = 0; n < tone.size(); ++n)
    {
        const float s = (float) (0.01 * kFullScale * std::sin (kTwoPi * 2000.0 / kRate * (double) n));
        tone[n] = { s, s };
    }
    const auto out = runFresh ({ Distortion::scream, 127, 0, 64 }, tone);
    float peak = 0.0f;
    for (std::size_t n = 4096; n < out.size(); ++n)
        peak = std::max (peak, std::fabs (out[n].left));
    EXPECT_GT (peak, 0.5f * kFullScale) << "driven far past its input level";
    EXPECT_LT (peak, 1.4f * kFullScale);
}

TEST (Distortion, ScreamNeedsNoScratchFromTheCaller)
{
    const auto input = noise (700, 30000.0f, 4);
    auto given = input, own = input;
    Distortion a, b;
    apply (a, { Distortion::scream, 80, 30, 100 });
    apply (b, { Distortion::scream, 80, 30, 100 });
    std::vector<StereoFrame> scratch (kChunk);
    for (int done = 0; done < 700; done += kChunk)
    {
        const int n = std::min (kChunk, 700 - done);
        a.process (given.data() + done, n, kRate, scratch.data(), true);
        b.process (own.data() + done, n, kRate, nullptr, true);
    }
    expectSameBits (given, own, "with and without scratch");
}

TEST (Distortion, ChunkLengthsDoNotChangeTheResult)
{
    const auto input = noise (1500, 30000.0f, 5);
    for (int type = 0; type < Distortion::kNumTypes; ++type)
    {
        const Settings s { type, 70, 90, 20 };
        const auto whole = runFresh (s, input);
        for (int chunk : { 1, 3, 64, 255 })
        {
            Distortion d;
            apply (d, s);
            auto split = input;
            run (d, split, kRate, true, chunk);
            expectSameBits (split, whole, "chunked");
        }
    }
}

// A new tone acts from the next chunk on, on the state the old one left.
TEST (Distortion, AToneChangeKeepsTheFilterState)
{
    std::vector<StereoFrame> tone (12 * kChunk);
    for (std::size_t n = 0; n < tone.size(); ++n)
    {
        const float s = (float) (10000.0 * std::sin (kTwoPi * 5000.0 / kRate * (double) n));
        tone[n] = { s, s };
    }
    std::vector<StereoFrame> first (tone.begin(), tone.begin() + kChunk), second (tone.begin() + kChunk, tone.end());

    Distortion changed;
    apply (changed, { Distortion::clip, 0, 0, 0 });
    run (changed, first);
    changed.setTone (127);
    auto afterChange = second;
    run (changed, afterChange);

    const auto fresh = runFresh ({ Distortion::clip, 0, 0, 127 }, second);
    EXPECT_GT (std::fabs (afterChange[0].left - fresh[0].left), 1.0f) << "the state was cleared";

    // Once the different starts have rung out, only rounding tells them apart.
    for (std::size_t n = afterChange.size() - kChunk; n < afterChange.size(); ++n)
        ASSERT_NEAR (afterChange[n].left, fresh[n].left, 2.0f) << "the new tone is not in effect at " << n;
}

// After 4096 quiet internal frames the stage stands aside; a voice sounding
// again starts it from cleared filters.
TEST (Distortion, StandsAsideAfterTheQuietTime)
{
    const Settings s { Distortion::scream, 100, 60, 110 };
    Distortion d;
    apply (d, s);
    auto loud = noise (kChunk, 30000.0f, 6);
    run (d, loud);

    // Input that is not silent (it would be, without a voice) leaves the
    // filters busy to the end of the quiet time, so their clearing shows.
    for (int chunk = 0; chunk < Distortion::kQuietFrames / kChunk; ++chunk)
    {
        auto hum = noise (kChunk, 100.0f, 100u + (unsigned) chunk);
        const auto copy = hum;
        run (d, hum, kRate, false);
        ASSERT_NE (hum[kChunk - 1].left, copy[kChunk - 1].left) << "still processing in quiet chunk " << chunk;
    }
    EXPECT_EQ (d.quietFrameCount(), Distortion::kQuietFrames);

    auto passing = noise (kChunk, 5000.0f, 7);
    const auto copy = passing;
    run (d, passing, kRate, false);
    expectSameBits (passing, copy, "bypassed");

    const auto again = noise (kChunk, 30000.0f, 8);
    auto resumed = again;
    run (d, resumed);
    expectSameBits (resumed, runFresh (s, again), "resumed from rest");
}

// The quiet count stops at the quiet time, so it cannot overflow however
// long the stage sits without a voice, and it only runs while processing.
TEST (Distortion, TheQuietCountStopsAtTheQuietTime)
{
    Distortion d;
    std::vector<StereoFrame> buffer (Distortion::kQuietFrames + 300);
    d.process (buffer.data(), Distortion::kQuietFrames - 1, kRate, nullptr, false);
    EXPECT_EQ (d.quietFrameCount(), Distortion::kQuietFrames - 1);
    d.process (buffer.data(), 300, kRate, nullptr, false);
    EXPECT_EQ (d.quietFrameCount(), Distortion::kQuietFrames);
    d.process (buffer.data(), 300, kRate, nullptr, false);
    EXPECT_EQ (d.quietFrameCount(), Distortion::kQuietFrames);

    d.process (buffer.data(), 0, kRate, nullptr, true);
    EXPECT_EQ (d.quietFrameCount(), 0) << "an empty chunk with a voice still ends the quiet time";
    d.process (buffer.data(), -5, kRate, nullptr, false);
    EXPECT_EQ (d.quietFrameCount(), 0);
}

// Switched on again, the stage must not replay what it held when it was
// switched off: after a reset it behaves as a new one with the same settings.
TEST (Distortion, ResetForgetsEarlierAudio)
{
    for (int type = 0; type < Distortion::kNumTypes; ++type)
    {
        const Settings s { type, 127, 127, 127 };
        Distortion d;
        apply (d, s);
        auto before = noise (3 * kChunk + 7, 30000.0f, 9);
        run (d, before);
        d.reset();

        const auto after = noise (2 * kChunk, 3000.0f, 10);
        auto out = after;
        run (d, out);
        expectSameBits (out, runFresh (s, after), "after a reset");
    }
}

TEST (Distortion, SettersHoldValuesAtTheEndsOfTheirRanges)
{
    const auto input = noise (600, 30000.0f, 11);
    struct Case
    {
        Settings given, meant;
    };
    const Case cases[] = {
        { { Distortion::quantize, 1000, 127, 64 }, { Distortion::quantize, 127, 127, 64 } },
        { { Distortion::quantize, -5, 127, 64 }, { Distortion::quantize, 0, 127, 64 } },
        { { Distortion::overdrive, 64, 500, 64 }, { Distortion::overdrive, 64, 127, 64 } },
        { { Distortion::overdrive, 64, -1, 64 }, { Distortion::overdrive, 64, 0, 64 } },
        { { Distortion::clip, 64, 64, 300 }, { Distortion::clip, 64, 64, 127 } },
        { { Distortion::clip, 64, 64, INT_MIN }, { Distortion::clip, 64, 64, 0 } },
        { { 99, 64, 64, 64 }, { Distortion::sampleAndHoldAsym, 64, 64, 64 } },
        { { -3, 64, 64, 64 }, { Distortion::overdrive, 64, 64, 64 } },
    };
    for (const Case& c : cases)
        expectSameBits (runFresh (c.given, input), runFresh (c.meant, input), "out-of-range value");
}

// Before the first parameter push every setting is zero, and no type may
// divide by it.
TEST (Distortion, ANewStageIsSilentButFinite)
{
    for (int type = 0; type < Distortion::kNumTypes; ++type)
    {
        Distortion d;
        d.setType (type);
        auto buffer = noise (kChunk, 30000.0f, 12);
        run (d, buffer);
        for (const auto& f : buffer)
            ASSERT_TRUE (std::isfinite (f.left) && std::isfinite (f.right)) << type;
    }
}

// Every type at the ends and middle of every setting, at usual and absurd
// rates, with noise 36 dB over full scale.
TEST (Distortion, StaysFiniteAtTheExtremes)
{
    const float amplitude = kFullScale * std::pow (10.0f, 36.0f / 20.0f);
    const auto input = noise (2 * kChunk, amplitude, 13);

    for (int rate : { INT_MIN, 0, 4, 1000, 1446, 32000, 176400, 192000, 768000, INT_MAX })
        for (int type = 0; type < Distortion::kNumTypes; ++type)
            for (int amount : { 0, 1, 64, 126, 127 })
                for (int tone : { 0, 64, 127 })
                    for (int mix : { 0, 64, 127 })
                    {
                        Distortion d;
                        apply (d, { type, amount, mix, tone });
                        for (int pass = 0; pass < 4; ++pass)
                        {
                            auto buffer = input;
                            run (d, buffer, rate);
                            for (const auto& f : buffer)
                                ASSERT_TRUE (std::isfinite (f.left) && std::isfinite (f.right))
                                    << "rate " << rate << ", type " << type << ", amount " << amount << ", tone " << tone << ", mix " << mix;
                        }
                    }
}

TEST (Distortion, ProcessingAllocatesNothing)
{
    Distortion d;
    apply (d, { Distortion::scream, 64, 64, 64 });
    auto buffer = noise (kChunk, 1000.0f, 14);
    std::vector<StereoFrame> scratch (kChunk);

    testing_support::AllocationCounter counter;
    for (int type = 0; type < Distortion::kNumTypes; ++type)
    {
        d.setType (type);
        d.setTone (type * 10);
        d.process (buffer.data(), kChunk, kRate, scratch.data(), true);
        d.process (buffer.data(), kChunk, kRate, nullptr, false);
    }
    d.reset();
    EXPECT_EQ (counter.count(), 0);
}
