/*
 * Checks the noise source at four stages: raw 32-bit words, raw float frames, the colour filter
 * with its decay, and noise played through an oscillator bank. The generator runs one continuing
 * sequence that seeding does not restart, so the tests check relations between values and
 * statistics rather than fixed numbers. The filter is compared with a scalar model, and the
 * control mappings with closed formulas. The oscillator tests then drive those mappings through
 * NoiseVoice and measure loudness and frame-to-frame correlation.
 */
#include "core/EngineRandom.h"
#include "modulators/Envelope.h"
#include "oscillators/Noise.h"
#include "oscillators/Oscillator.h"

#include "engine/support/LaneBuffer.h"

#include <gtest/gtest.h>

#include <array>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <thread>
#include <vector>
#include <xmmintrin.h>

using namespace tulvo;

namespace
{

constexpr int kLanes = 4;
constexpr float kRate = 176400.0f;

using Buffer = testing_support::LaneBuffer;

using Word = std::array<std::uint32_t, 4>;

// Draws count * 4 values in one request and groups them by four. The sequence carries on between
// calls, so the results of two consecutive calls can be joined and checked as one run.
std::vector<Word> words (int count)
{
    std::vector<std::uint32_t> raw ((std::size_t) count * 4);
    generateNoise (raw.data(), (int) raw.size());
    std::vector<Word> out ((std::size_t) count);
    for (std::size_t i = 0; i < out.size(); ++i)
        for (int j = 0; j < 4; ++j)
            out[i][(std::size_t) j] = raw[4 * i + (std::size_t) j];
    return out;
}

// Column j is checked against the same column 1 and 31 words earlier, so the first 31 words serve
// only as history. A run of 31 words or fewer would pass without checking anything.
void expectLaggedXor (const std::vector<Word>& w)
{
    for (std::size_t n = 31; n < w.size(); ++n)
        for (std::size_t j = 0; j < 4; ++j)
            ASSERT_EQ (w[n][j], w[n - 31][j] ^ w[n - 1][j]) << "word " << n;
}

TEST (Noise, FollowsTheLaggedXorRecurrenceOver128BitWords)
{
    expectLaggedXor (words (200));
}

TEST (Noise, SeedingAgainDoesNotRestartTheSequence)
{
    std::vector<Word> w = words (40);
    seedNoiseTable();  // a second processor
    // Words 40 to 70 of the joined run have their 31-back partner in the first batch, so a
    // sequence restarted by the second seeding would fail there.
    const std::vector<Word> more = words (40);
    w.insert (w.end(), more.begin(), more.end());
    expectLaggedXor (w);
}

TEST (Noise, PartialWordsWriteOnlyWhatWasAskedFor)
{
    for (int count : { 1, 2, 3, 5, 7 })
    {
        // One extra slot holds a marker that changes if the generator rounds a partial request up
        // to a whole word.
        std::vector<std::uint32_t> out ((std::size_t) count + 1, 0xDEADBEEFu);
        generateNoise (out.data(), count);
        EXPECT_EQ (out.back(), 0xDEADBEEFu) << count;
    }
    generateNoise (nullptr, 0);
    expectLaggedXor (words (100));  // and the run goes on as before
}

TEST (Noise, RawNoiseIsWhiteIshAndSpansAboutPlusMinusEight)
{
    // With 65536 frames the mean of uniform noise over -8..8 scatters by about 4.62 / 256 = 0.018
    // and a lag correlation by about 1 / 256 = 0.004. The limits of 0.1 and 0.02 therefore lie
    // about five deviations out.
    constexpr int frames = 1 << 16;
    Buffer b (frames);
    renderRawNoise (b.data(), frames);
    for (int k = 0; k < kLanes; ++k)
    {
        double sum = 0.0, squares = 0.0, peak = 0.0;
        double lag[9] {};
        for (int n = 0; n < frames; ++n)
        {
            const double x = b.at (n, k);
            sum += x;
            squares += x * x;
            peak = std::max (peak, std::fabs (x));
            for (int d = 1; d <= 8; ++d)
                if (n >= d)
                    lag[d] += x * b.at (n - d, k);
        }
        const double mean = sum / frames, variance = squares / frames;
        EXPECT_NEAR (mean, 0.0, 0.1) << k;
        EXPECT_NEAR (variance, 64.0 / 3.0, 64.0 / 3.0 * 0.05) << k;  // uniform over -8..8
        EXPECT_GT (peak, 7.9) << k;
        EXPECT_LE (peak, 8.0) << k;
        for (int d = 1; d <= 8; ++d)
            EXPECT_LT (std::fabs (lag[d] / squares), 0.02) << "lane " << k << " lag " << d;

        // Band energies of a 2048-point DFT: no band far from the average.
        constexpr int size = 2048, bands = 8;
        // Bin f goes to band f / 128. Bin 0 is left out, so band 0 sums 127 bins and the other
        // seven 128, a difference far inside the 30 % tolerance.
        double band[bands] {};
        for (int f = 1; f < size / 2; ++f)
        {
            double re = 0.0, im = 0.0;
            for (int n = 0; n < size; ++n)
            {
                const double ph = 2.0 * M_PI * f * n / size;
                re += b.at (n, k) * std::cos (ph);
                im -= b.at (n, k) * std::sin (ph);
            }
            band[f * bands / (size / 2)] += re * re + im * im;
        }
        double total = 0.0;
        for (double e : band)
            total += e;
        for (int i = 0; i < bands; ++i)
            EXPECT_NEAR (band[i] / (total / bands), 1.0, 0.3) << "lane " << k << " band " << i;
    }

    // The lanes are not copies of each other.
    double cross = 0.0, energy = 0.0;
    for (int n = 0; n < frames; ++n)
    {
        cross += (double) b.at (n, 0) * b.at (n, 1);
        energy += (double) b.at (n, 0) * b.at (n, 0);
    }
    // Identical lanes would give a ratio of 1, independent ones about 0.
    EXPECT_LT (std::fabs (cross / energy), 0.02);
}

TEST (Noise, ColourFilterAndDecayMatchAScalarModel)
{
    struct Case
    {
        float coefficient, coefficientStep, gain, gainStep;
    };
    // The third case brings the gain down to 0 after about 100 of the 200 frames, and the fourth
    // brings the coefficient to 0 after about 45, so both lower limits are reached and then held.
    const Case cases[] = {
        { 1.0f, 0.0f, 1.0f, 0.0f },     { 0.3f, 0.0f, 1.0f, 0.0f },  { 0.01f, 0.001f, 1.0f, -0.01f },
        { 0.9f, -0.02f, 0.5f, -0.002f }, { 0.5f, 0.05f, 1.0f, 0.0f }, // ramps past 1: held at 1
    };
    constexpr int frames = 200;
    for (const Case& c : cases)
    {
        Buffer in (frames);
        renderRawNoise (in.data(), frames);
        // colourNoise filters in place, so the model needs the untouched input kept apart.
        Buffer out = in;
        alignas (16) float state[4] {}, coefficient[4], cStep[4], gain[4], gStep[4];
        for (int k = 0; k < kLanes; ++k)
        {
            coefficient[k] = c.coefficient;
            cStep[k] = c.coefficientStep;
            gain[k] = c.gain;
            gStep[k] = c.gainStep;
        }
        colourNoise (out.data(), frames, NoiseLanes { state, coefficient, cStep, gain, gStep });
        for (int k = 0; k < kLanes; ++k)
        {
            float s = 0.0f, a = c.coefficient, g = c.gain;
            for (int n = 0; n < frames; ++n)
            {
                // The frame uses the coefficient and gain from before their steps. The gain acts
                // squared, and the decayed output, not f, becomes the filter state. In the fourth
                // case the first frame is 0.5 * 0.5 * 0.9 = 0.225 times the input.
                const float f = (1.0f - a) * s + a * in.at (n, k);
                a = std::min (std::max (a + c.coefficientStep, 0.0f), 1.0f);
                s = g * g * f;
                g = std::max (g + c.gainStep, 0.0f);
                ASSERT_FLOAT_EQ (out.at (n, k), s) << "frame " << n;
            }
            // Gain and state must come back in the caller's arrays, since the next block continues
            // from them.
            EXPECT_FLOAT_EQ (gain[k], g);
            EXPECT_FLOAT_EQ (state[k], s);
        }
    }
}

TEST (Noise, ColourCoefficientRunsFrom50HzTo20kHz)
{
    // One-pole coefficient g / (1 + g). At 176400 frames per second 50 Hz gives about 0.00178 and
    // 20 kHz about 0.416.
    auto coefficientAt = [] (double hz, double rate) {
        const double g = 2.0 * M_PI * hz / rate;
        return (float) (g / (1.0 + g));
    };
    // The ramp covers 127 steps from -64 to 63, at 50 * 400^((ramp + 64) / 127) Hz, so 0 lies near
    // 1024 Hz. Larger ramps are held at the top and NaN counts as 0. An unusable rate gives 1,
    // which passes the input unfiltered.
    const struct
    {
        float ramp, tuning, rate;
        float expected;
    } cases[] = {
        { 63.0f, 440.0f, kRate, coefficientAt (20000.0, kRate) },
        { -64.0f, 440.0f, kRate, coefficientAt (50.0, kRate) },
        { -64.0f, 415.0f, kRate, coefficientAt (50.0, kRate) },  // fixed in Hz whatever the tuning
        { 0.0f, 440.0f, kRate, coefficientAt (50.0 * std::pow (400.0, 64.0 / 127.0), kRate) },
        { 1000.0f, 440.0f, kRate, coefficientAt (20000.0, kRate) },
        { std::numeric_limits<float>::quiet_NaN(), 440.0f, kRate, coefficientAt (50.0 * std::pow (400.0, 64.0 / 127.0), kRate) },
        { 63.0f, 440.0f, 0.0f, 1.0f },
        { 63.0f, 440.0f, std::numeric_limits<float>::infinity(), 1.0f },
        { 63.0f, 440.0f, std::numeric_limits<float>::quiet_NaN(), 1.0f },
        { 63.0f, 440.0f, 32000.0f, coefficientAt (20000.0, 32000.0) },
    };
    for (const auto& c : cases)
    {
        const float v = noiseColour (c.ramp, c.tuning, c.rate);
        EXPECT_NEAR (v, c.expected, 1e-6f) << c.ramp << " at " << c.rate;
        EXPECT_GE (v, 0.0f);
        EXPECT_LE (v, 1.0f);
    }
}

TEST (Noise, DecayStepFromTheFinetuneControl)
{
    // The decay time in milliseconds becomes a whole number of frames, cut off rather than
    // rounded: 2 ms is 352.8 frames, hence a step of -1/352.
    auto stepFor = [] (int m, float rate) {
        return (float) (-1.0 / std::trunc ((double) expMap (m, 2.0f, 15000.0f) * rate * 0.001));
    };
    // Controls 0..100 land on 0..127, as in 50 to 64 and 99 to 126. At 400 frames per second 2 ms
    // is 0.8 of a frame, which cuts to 0 and must give no decay instead of a division by zero.
    const struct
    {
        int control;  // 0..100
        float rate;
        float expected;
    } cases[] = {
        { 100, kRate, 0.0f },           // no decay
        { 99, kRate, stepFor (126, kRate) },
        { 0, kRate, -1.0f / 352.0f },   // 2 ms
        { 1, kRate, stepFor (1, kRate) },
        { 50, kRate, stepFor (64, kRate) },
        { 0, 0.0f, 0.0f },
        { 0, 400.0f, 0.0f },            // shorter than one frame
        { 50, std::numeric_limits<float>::infinity(), 0.0f },
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (noiseDecayStep ((float) (c.control - 50) * 0.01f, c.rate), c.expected) << c.control;
    // NaN counts as the centre position, and values beyond the control's range are held at its
    // ends.
    EXPECT_FLOAT_EQ (noiseDecayStep (std::numeric_limits<float>::quiet_NaN(), kRate), stepFor (64, kRate));
    EXPECT_EQ (noiseDecayStep (-7.0f, kRate), -1.0f / 352.0f);
    EXPECT_EQ (noiseDecayStep (7.0f, kRate), 0.0f);
}

// Oscillator 2 as a voice would drive it: lane start, colour and decay at the first tick.
struct NoiseVoice
{
    OscillatorBank bank {};
    EngineRandom random { 5 };
    OscillatorSettings settings {};

    // Turns semitones 0..127 into a ramp of -64..63 and finetune 0..100 into -0.5..0.5, the ranges
    // the two mapping functions take.
    NoiseVoice (int semitones, int finetune)
    {
        const float colour = noiseColour ((float) (semitones - 64), 440.0f, kRate);
        const float step = noiseDecayStep ((float) (finetune - 50) * 0.01f, kRate);
        for (int k = 0; k < kLanes; ++k)
        {
            bank.startLane (k, 0.0f, random);
            bank.oscillators[1].setNoiseColour (k, colour);
            // Ramping to the value just set leaves a step of 0, so the colour stays put for the
            // whole run.
            bank.oscillators[1].rampNoiseColour (k, colour);
            bank.oscillators[1].setNoiseGainStep (k, step);
        }
    }

    // Renders whole blocks of 64, so the buffer length must be a multiple of 64 or the last block
    // would write past the end. The number counts from 1, and only oscillator 2 was given a colour
    // and decay.
    void play (Buffer& out, int number = 2)
    {
        for (int done = 0; done < out.frames(); done += 64)
            bank.oscillators[number - 1].render (out.data() + kLanes * done, 64, Oscillator::noise, 0, nullptr, 0xF,
                                                 settings, number);
    }
};

double rms (Buffer& b, int lane, int from, int to)
{
    double s = 0.0;
    for (int n = from; n < to; ++n)
        s += (double) b.at (n, lane) * b.at (n, lane);
    return std::sqrt (s / (to - from));
}

TEST (NoiseOscillator, FinetuneTopNeverDecaysAndBottomIsSilentAfterTwoMilliseconds)
{
    auto held = std::make_unique<NoiseVoice> (127, 100);
    Buffer a (64 * 200);
    held->play (a);
    for (int k = 0; k < kLanes; ++k)
        EXPECT_NEAR (rms (a, k, 0, 6400) / rms (a, k, 6400, 12800), 1.0, 0.1);

    // The gain falls by 1/352 per frame and also scales the filter state, so the output becomes
    // exactly 0 and leaves no filter tail. The check starts at 353, one frame late, to allow for a
    // rounding remainder in the gain.
    auto burst = std::make_unique<NoiseVoice> (127, 0);
    Buffer b (64 * 20);
    burst->play (b);
    for (int k = 0; k < kLanes; ++k)
    {
        EXPECT_GT (rms (b, k, 0, 100), 0.5);
        for (int n = 353; n < b.frames(); ++n)
            ASSERT_EQ (b.at (n, k), 0.0f) << "frame " << n;
    }
}

TEST (NoiseOscillator, SemitonesSetTheColourAndOscillatorOneIsRaw)
{
    // Correlation between neighbouring frames. For white noise through this one-pole filter it is
    // 1 minus the coefficient: about 0.998 at 50 Hz, 0.584 at 20 kHz, and 0 for raw noise.
    auto lag1 = [] (Buffer& b, int k) {
        double c = 0.0, e = 0.0;
        for (int n = 1; n < b.frames(); ++n)
        {
            c += (double) b.at (n, k) * b.at (n - 1, k);
            e += (double) b.at (n, k) * b.at (n, k);
        }
        return c / e;
    };
    auto dark = std::make_unique<NoiseVoice> (0, 100);
    auto bright = std::make_unique<NoiseVoice> (127, 100);
    Buffer d (64 * 64), b (64 * 64), raw (64 * 64);
    dark->play (d);
    bright->play (b);
    bright->play (raw, 1);
    for (int k = 0; k < kLanes; ++k)
    {
        EXPECT_GT (lag1 (d, k), 0.99);           // 50 Hz: nearly DC from frame to frame
        EXPECT_GT (lag1 (b, k), 0.2);            // 20 kHz of 88 kHz: still a little smoothed
        EXPECT_LT (lag1 (b, k), 0.7);
        EXPECT_LT (std::fabs (lag1 (raw, k)), 0.05);
        EXPECT_LT (rms (d, k, 0, d.frames()), rms (b, k, 0, b.frames()));
    }
}

TEST (NoiseOscillator, SettersKeepTheFilterSane)
{
    auto o = std::make_unique<Oscillator>();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Colours are held in 0..1, and NaN becomes 1, the unfiltered setting.
    const struct
    {
        float in, coefficient;
    } colours[] = { { 0.5f, 0.5f }, { -1.0f, 0.0f }, { 3.0f, 1.0f }, { nan, 1.0f } };
    for (const auto& c : colours)
    {
        o->setNoiseColour (1, c.in);
        EXPECT_EQ (o->noiseCoefficient[1], c.coefficient);
        EXPECT_EQ (o->noiseCoefficientStep[1], 0.0f);
    }
    // A ramp is spread over 64 frames: (0.84 - 0.2) / 64 = 0.01.
    o->setNoiseColour (2, 0.2f);
    o->rampNoiseColour (2, 0.84f);
    EXPECT_FLOAT_EQ (o->noiseCoefficientStep[2], 0.01f);
    // Only finite steps that do not raise the gain are kept; the others turn into 0, meaning no
    // decay.
    const struct
    {
        float in, step;
    } steps[] = { { -0.01f, -0.01f }, { 0.0f, 0.0f }, { 0.5f, 0.0f }, { nan, 0.0f },
                  { -std::numeric_limits<float>::infinity(), 0.0f } };
    for (const auto& s : steps)
    {
        o->setNoiseGainStep (3, s.in);
        EXPECT_EQ (o->noiseGainStep[3], s.step);
    }
}

TEST (NoiseConcurrency, InstancesOnSeveralThreadsStayFinite)
{
    std::vector<std::thread> threads;
    // One counter per thread, sized before the threads start and read after they are joined, so
    // the threads share no counter.
    std::vector<int> bad (4, 0);
    for (int t = 0; t < 4; ++t)
        threads.emplace_back ([t, &bad] {
            seedNoiseTable();
            Buffer b (256);
            for (int i = 0; i < 500; ++i)
            {
                renderRawNoise (b.data(), 256);
                // The negated comparison counts NaN as bad too, which a plain test for greater
                // than 8 would let through.
                for (int n = 0; n < 256; ++n)
                    for (int k = 0; k < kLanes; ++k)
                        if (! (std::fabs (b.at (n, k)) <= 8.0f))
                            ++bad[(std::size_t) t];
            }
        });
    for (auto& th : threads)
        th.join();
    for (int v : bad)
        EXPECT_EQ (v, 0);
}

} // namespace
