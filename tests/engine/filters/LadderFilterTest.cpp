#include "engine/filters/FilterTestSupport.h"
#include "filters/FilterShapes.h"
#include "filters/LadderFilter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

using namespace tulvo;
using namespace filter_test;

namespace
{

const double kNew = (double) 0.7692308f;
const double kOld = (double) 0.23076925f;

// The ladder's recurrence in double precision with a linear shape (the
// hard limit below its knee), fed the same float coefficients and steps.
struct LadderModel
{
    int type = filterLP24;
    double g = 0, g1 = 0, k = 0, gStep = 0, g1Step = 0, kStep = 0;
    double s1 = 0, s2 = 0, s3 = 0, s4 = 0, shapedPrev = 0;

    void take (const LadderFilter& f, int lane)
    {
        g = f.g.value[lane], g1 = f.g1.value[lane], k = f.k.value[lane];
        gStep = f.g.step[lane], g1Step = f.g1.step[lane], kStep = f.k.step[lane];
    }

    double stageInput (double z) const
    {
        if (type != filterLP6 && type != filterLP18)
            return z;
        const double y = 1.5 * z;
        return y / std::sqrt (y * y + 1.0);
    }

    double tick (double x)
    {
        const double o = x - k * (s4 - 0.5 * x);
        EXPECT_LE (std::fabs (o), 1.0) << "left the linear range";
        const double n1 = s1 + (stageInput (kNew * o + kOld * shapedPrev) - s1) * (type == filterLP303 ? g1 : g);
        const double n2 = s2 + (stageInput (kNew * n1 + kOld * s1) - s2) * g;
        const double n3 = s3 + (stageInput (kNew * n2 + kOld * s2) - s3) * g;
        const double n4 = s4 + (stageInput (kNew * n3 + kOld * s3) - s4) * g;
        s1 = n1, s2 = n2, s3 = n3, s4 = n4, shapedPrev = o;
        g += gStep, g1 += g1Step, k += kStep;

        switch (type)
        {
            case filterLP12: return s2;
            case filterBP12: return 2 * s1 - 2 * s2;
            case filterBP24: return 4 * s2 - 8 * s3 + 4 * s4;
            case filterHP12: return o - 2 * s1 + s2;
            case filterHP24: return o - 4 * s1 + 6 * s2 - 4 * s3 + s4;
            case filterLP6: return s1;
            case filterLP18: return s3;
            default: return s4;
        }
    }
};

// Four lanes, four cutoffs and resonances, each retuned every 64 frames as
// the voice does; every lane against its own model.
void expectLadderMatchesModel (int type, double amplitude, double resonance)
{
    const int blocks = 48, frames = 64 * blocks;
    const double cutoffs[kFrameLanes][2] = { { 80.0, 300.0 }, { 1000.0, 600.0 }, { 5000.0, 9000.0 }, { 16000.0, 19000.0 } };

    LadderFilter filter;
    LadderModel models[kFrameLanes];
    LaneBuffer buffer (frames);
    for (int lane = 0; lane < kFrameLanes; ++lane)
    {
        buffer.setLane (lane, noise (frames, amplitude, 11u + (unsigned) lane));
        models[lane].type = type;
    }
    const LaneBuffer input = buffer;

    double worst = 0.0, peak = 0.0;
    for (int b = 0; b < blocks; ++b)
    {
        for (int lane = 0; lane < kFrameLanes; ++lane)
        {
            // A cutoff sweeping between two values, so the ramps are exercised.
            const double hz = cutoffs[lane][(b / 8) % 2];
            filter.tune (lane, (float) omegaAt (hz, 44100.0), (float) resonance, b == 0 ? 0 : 64);
            models[lane].take (filter, lane);
        }
        filter.process (buffer.frame (64 * b), 64, type, shapeHardLimit);
        for (int n = 64 * b; n < 64 * (b + 1); ++n)
            for (int lane = 0; lane < kFrameLanes; ++lane)
            {
                const double y = models[lane].tick (input.at (n, lane));
                worst = std::max (worst, std::fabs (buffer.at (n, lane) - y));
                peak = std::max (peak, std::fabs (y));
            }
    }
    EXPECT_GT (peak, 0.1 * amplitude);
    EXPECT_LT (worst, 2e-5 * std::max (peak, 1e-2)) << "type " << type;
}

const int kLadderTypes[] = { filterLP12, filterLP24, filterBP12, filterBP24, filterHP12, filterHP24,
                             filterLP6,  filterLP18, filterLP303 };

TEST (LadderFilter, EveryTypeMatchesItsRecurrenceAtSmallLevels)
{
    for (int type : kLadderTypes)
        expectLadderMatchesModel (type, 0.01, 0.0);
}

TEST (LadderFilter, EveryTypeMatchesItsRecurrenceWithResonance)
{
    // Kept below self-oscillation, which starts near r = 0.5; the stages of
    // LP6 and LP18 have a small-signal gain of 1.5 each, so their loop gain
    // is five times higher and they get there much sooner.
    for (int type : kLadderTypes)
        expectLadderMatchesModel (type, 0.01, type == filterLP6 || type == filterLP18 ? 0.05 : 0.3);
}

TEST (LadderFilter, SaturatingTypesMatchTheirCurvesAtHighLevels)
{
    // At 0.5 every stage input of LP6 and LP18 is well into its saturation.
    expectLadderMatchesModel (filterLP6, 0.5, 0.0);
    expectLadderMatchesModel (filterLP18, 0.5, 0.0);
}

//------------------------------------------------------------------------------
// The response of each type: gain at DC and the slope an octave pair away
// from the cutoff, at small levels and no resonance.
struct ResponseCase
{
    int type;
    double dcGain;      // output / input for a constant input
    double slopeBelow;  // dB per octave well below the cutoff (0 = not checked)
    double slopeAbove;  // dB per octave well above it
};

std::vector<float> runOneLane (int type, const std::vector<float>& x, double omega, int shape = shapeHardLimit)
{
    LadderFilter filter;
    for (int lane = 0; lane < kFrameLanes; ++lane)
        filter.tune (lane, (float) omega, 0.0f, 0);
    LaneBuffer buffer ((int) x.size());
    for (int lane = 0; lane < kFrameLanes; ++lane)
        buffer.setLane (lane, x);
    filter.process (buffer.ptr(), buffer.frames, type, shape);
    return buffer.lane (0);
}

double gainAt (int type, double omega, double cutoff)
{
    const double periods = 6.0;
    const int settle = 20000;
    const int frames = settle + (int) (periods * 2.0 * kPi / omega);
    return amplitudeAt (runOneLane (type, sine (frames, 0.01, omega), cutoff), omega, (std::size_t) settle) / 0.01;
}

TEST (LadderFilter, EachTypeHasItsGainAtDcAndItsSlopes)
{
    const ResponseCase cases[] = {
        { filterLP6, 1.5, 0, -6 },     { filterLP12, 1.0, 0, -12 },  { filterLP18, 3.375, 0, -18 },
        { filterLP24, 1.0, 0, -24 },   { filterLP303, 1.0, 0, -24 }, { filterBP12, 0.0, 6, -6 },
        { filterBP24, 0.0, 12, -12 },  { filterHP12, 0.0, 12, 0 },   { filterHP24, 0.0, 24, 0 },
    };
    const double cutoff = omegaAt (200.0, 44100.0);
    for (const ResponseCase& c : cases)
    {
        // Low enough for the saturation of LP6 and LP18 to be linear too.
        const std::vector<float> dc = runOneLane (c.type, constant (60000, 1e-4), cutoff);
        EXPECT_NEAR (dc.back() / 1e-4, c.dcGain, 1e-4) << "type " << c.type;

        const double above = decibels (gainAt (c.type, 32.0 * cutoff, cutoff) / gainAt (c.type, 16.0 * cutoff, cutoff));
        EXPECT_NEAR (above, c.slopeAbove, 0.5) << "type " << c.type;
        if (c.slopeBelow != 0)
        {
            const double below = decibels (gainAt (c.type, cutoff / 8.0, cutoff) / gainAt (c.type, cutoff / 16.0, cutoff));
            EXPECT_NEAR (below, c.slopeBelow, 0.5) << "type " << c.type;
        }
    }
}

// The gain at the cutoff itself pins the whole tuning: the stage and
// feedback polynomials, the one-zero inputs and the feedback's 0.5 x input
// term. Expected values from the ladder's transfer function in double
// precision with the float coefficients the polynomials give.
TEST (LadderFilter, GainAtTheCutoffIsWhatTheTuningGives)
{
    struct Case
    {
        int type;
        double hz, resonance, db;
    };
    const Case cases[] = {
        { filterLP24, 200.0, 0.0, -12.2240 },  { filterLP24, 1000.0, 0.0, -12.1975 }, { filterLP24, 5000.0, 0.0, -12.0906 },
        { filterLP12, 200.0, 0.0, -6.1120 },   { filterLP12, 5000.0, 0.0, -6.0453 },  { filterLP24, 200.0, 0.25, -0.3237 },
        { filterLP24, 1000.0, 0.25, -0.2524 }, { filterLP24, 5000.0, 0.25, 0.0240 },  { filterLP12, 1000.0, 0.25, 5.8463 },
        { filterLP24, 1000.0, 0.4, 9.6393 },   { filterLP24, 15000.0, 0.4, 10.9103 },
    };
    for (const Case& c : cases)
    {
        const double w = omegaAt (c.hz, 44100.0);
        LadderFilter filter;
        for (int lane = 0; lane < kFrameLanes; ++lane)
            filter.tune (lane, (float) w, (float) c.resonance, 0);
        const int settle = 40000;
        const int frames = settle + (int) (12.0 * 2.0 * kPi / w);
        LaneBuffer buffer (frames);
        for (int lane = 0; lane < kFrameLanes; ++lane)
            buffer.setLane (lane, sine (frames, 0.01, w));
        filter.process (buffer.ptr(), frames, c.type, shapeHardLimit);
        const double gain = amplitudeAt (buffer.lane (0), w, (std::size_t) settle) / 0.01;
        EXPECT_NEAR (decibels (gain), c.db, 0.02) << "type " << c.type << " at " << c.hz << " Hz, r " << c.resonance;
    }
}

TEST (LadderFilter, HighPassesPassTheTopAndBandPassesPeakNearTheCutoff)
{
    const double cutoff = omegaAt (200.0, 44100.0);
    EXPECT_NEAR (gainAt (filterHP12, 64.0 * cutoff, cutoff), 1.0, 0.05);
    EXPECT_NEAR (gainAt (filterHP24, 64.0 * cutoff, cutoff), 1.0, 0.05);
    for (int type : { filterBP12, filterBP24 })
    {
        const double atCutoff = gainAt (type, cutoff, cutoff);
        EXPECT_GT (atCutoff, 2.0 * gainAt (type, cutoff / 8.0, cutoff)) << type;
        EXPECT_GT (atCutoff, 2.0 * gainAt (type, cutoff * 8.0, cutoff)) << type;
    }
}

//------------------------------------------------------------------------------
TEST (LadderFilter, BandStopMixesItsInputWithTheBandPassBitByBit)
{
    const int frames = 4096;
    const std::vector<float> x = noise (frames, 0.3, 5u);
    LadderFilter bandPass, bandStop;
    LaneBuffer bp (frames), bs (frames);
    for (int lane = 0; lane < kFrameLanes; ++lane)
    {
        for (LadderFilter* f : { &bandPass, &bandStop })
            f->tune (lane, (float) omegaAt (300.0 * (lane + 1), 44100.0), 0.3f * (float) lane, 0);
        bp.setLane (lane, x);
        bs.setLane (lane, x);
    }
    bandPass.process (bp.ptr(), frames, filterBP24, shapeTanh);
    bandStop.process (bs.ptr(), frames, filterBS24, shapeTanh);

    for (int n = 0; n < frames; ++n)
        for (int lane = 0; lane < kFrameLanes; ++lane)
        {
            const auto dry = (std::int32_t) std::nearbyint (x[(std::size_t) n] * 32768.0f);
            const auto wet = (std::int32_t) std::nearbyint (bp.at (n, lane) * 32768.0f);
            ASSERT_EQ (bs.at (n, lane), (float) (dry ^ wet) * (1.0f / 32768.0f)) << n << " " << lane;
        }
}

TEST (LadderFilter, BandStopOfSilenceIsSilence)
{
    const std::vector<float> y = runOneLane (filterBS24, constant (256, 0.0), 0.1);
    EXPECT_EQ (peakOf (y), 0.0);
}

TEST (LadderFilter, Lp303RunsItsFirstStageAnOctaveUpFromTheFirstFrame)
{
    LadderFilter f;
    const float w = (float) omegaAt (1000.0, 44100.0);
    f.tune (0, w, 0.0f, 0);
    float frame[4] = { 0.001f, 0.0f, 0.0f, 0.0f };
    f.process (frame, 1, filterLP303, shapeHardLimit);

    const float in = 0.7692308f * 0.001f;
    EXPECT_FLOAT_EQ (f.s1[0], in * (float) ladderStageCoefficient (2.0 * (double) w));
    EXPECT_FLOAT_EQ (f.g1.value[0], (float) ladderStageCoefficient (2.0 * (double) w));
}

//------------------------------------------------------------------------------
// The tuning polynomials by their values, worked out apart from the code:
// g = 0.9892w - 0.4342w^2 + 0.1381w^3 - 0.0202w^4, g1 the same at 2w, and
// k = 8r (1.0029 + 0.0526w - 0.0926w^2 + 0.0218w^3).
TEST (LadderFilter, TuningFollowsItsPolynomials)
{
    struct Case
    {
        float w, r;
        float g, g1, k;
    };
    const Case cases[] = {
        { 0.01f, 1.0f, 0.0098487176f, 0.019611422f, 8.0273342f },
        { 0.1f, 0.25f, 0.094714083f, 0.18154448f, 2.0145116f },
        { 0.5f, 1.0f, 0.40205f, 0.6729f, 8.0702f },
        { 1.0f, 0.25f, 0.6729f, 1.0232f, 1.9694f },
        { 2.0f, 1.0f, 1.0232f, 0.6768f, 7.2968f },
    };
    for (const Case& c : cases)
    {
        LadderFilter f;
        f.tune (2, c.w, c.r, 0);
        EXPECT_FLOAT_EQ (f.g.value[2], c.g) << c.w;
        EXPECT_FLOAT_EQ (f.g1.value[2], c.g1) << c.w;
        EXPECT_FLOAT_EQ (f.k.value[2], c.k) << c.w << " r " << c.r;
    }
}

TEST (LadderFilter, TuningSetsAtOnceOrRampsOverTheGivenFrames)
{
    LadderFilter f;
    const float w1 = 0.05f, w2 = 0.3f;
    f.tune (1, w1, 0.25f, 0);
    EXPECT_EQ (f.g.value[1], (float) ladderStageCoefficient (w1));
    EXPECT_EQ (f.g1.value[1], (float) ladderStageCoefficient (2.0 * w1));
    EXPECT_EQ (f.k.value[1], (float) ladderFeedbackGain (w1, 0.25));
    EXPECT_EQ (f.g.step[1], 0.0f);

    f.tune (1, w2, 1.0f, 64);
    LaneBuffer buffer (64);
    f.process (buffer.ptr(), 64, filterLP24, shapeTanh);
    EXPECT_NEAR (f.g.value[1], ladderStageCoefficient (w2), 1e-6);
    EXPECT_NEAR (f.g1.value[1], ladderStageCoefficient (2.0 * w2), 1e-6);
    EXPECT_NEAR (f.k.value[1], ladderFeedbackGain (w2, 1.0), 1e-5);
}

TEST (LadderFilter, CutoffIsHeldOnlyWhereAStageWouldDiverge)
{
    // 20 kHz at the common host rates is tuned as asked, LP303's first stage
    // included; at 11.025 kHz only that stage is held (2w would be 5.7,
    // where its coefficient is negative), and at 8 kHz the cutoff itself,
    // beyond the internal Nyquist frequency, is held at 0.46 of the internal rate.
    struct Case
    {
        double host;
        double expectedW, expectedStageAngle;
    };
    const Case cases[] = {
        { 96000.0, omegaAt (20000.0, 96000.0), 2.0 * omegaAt (20000.0, 96000.0) },
        { 44100.0, omegaAt (20000.0, 44100.0), 2.0 * omegaAt (20000.0, 44100.0) },
        { 32000.0, omegaAt (20000.0, 32000.0), 2.0 * omegaAt (20000.0, 32000.0) },
        { 22050.0, omegaAt (20000.0, 22050.0), 2.0 * omegaAt (20000.0, 22050.0) },
        { 16000.0, omegaAt (20000.0, 16000.0), 2.0 * omegaAt (20000.0, 16000.0) },
        { 11025.0, omegaAt (20000.0, 11025.0), LadderFilter::kMaxLp303StageAngle },
        { 8000.0, (double) kMaxFilterOmega, LadderFilter::kMaxLp303StageAngle },
    };
    for (const Case& c : cases)
    {
        LadderFilter f;
        f.tune (0, (float) omegaAt (20000.0, c.host), 1.0f, 0);
        const double w = (double) (float) c.expectedW;
        EXPECT_EQ (f.g.value[0], (float) ladderStageCoefficient (w)) << c.host;
        EXPECT_EQ (f.k.value[0], (float) ladderFeedbackGain (w, 1.0)) << c.host;
        const double stage = c.expectedStageAngle == LadderFilter::kMaxLp303StageAngle ? c.expectedStageAngle
                                                                                        : 2.0 * (double) (float) c.expectedW;
        EXPECT_EQ (f.g1.value[0], (float) ladderStageCoefficient (stage)) << c.host;
        EXPECT_GT (f.g1.value[0], 0.0f) << c.host;
    }
}

TEST (LadderFilter, TwentyKilohertzStaysBoundedAtLowHostRates)
{
    // At these rates the voice's 20 kHz lies near or above the internal
    // Nyquist frequency: without the hold, LP303's first stage coefficient
    // turns negative and the ladder diverges.
    for (double host : { 8000.0, 11025.0, 16000.0, 22050.0, 32000.0 })
        for (int type : { filterLP303, filterLP24, filterHP24 })
            for (float r : { 0.0f, 1.0f })
            {
                LadderFilter f;
                LaneBuffer buffer (8192);
                for (int lane = 0; lane < kFrameLanes; ++lane)
                {
                    f.tune (lane, (float) omegaAt (20000.0, host), r, 0);
                    buffer.setLane (lane, noise (buffer.frames, 1.0, (unsigned) lane));
                }
                f.process (buffer.ptr(), buffer.frames, type, shapeTanh);
                EXPECT_LE (peakOf (buffer.lane (0)), 16.0) << host << " type " << type << " r " << r;
                EXPECT_EQ (f.nonFiniteLanes(), 0u);
            }
}

TEST (LadderFilter, ARampLeftRunningStaysInsideTheStableRange)
{
    LadderFilter f;
    f.tune (0, 0.7f, 1.0f, 0);
    f.tune (0, 0.0f, 0.0f, 64);  // heading down; no retune follows
    f.g.step[0] = 1.0f;          // and a step far too large for the block
    LaneBuffer buffer (1000);
    f.process (buffer.ptr(), 1000, filterLP24, shapeTanh);
    // Within the rounding of 1000 float additions.
    EXPECT_GE (f.k.value[0], -1e-3f);
    EXPECT_LE (f.g.value[0], LadderFilter::kMaxG + 1e-3f);
}

TEST (LadderFilter, ClearingALaneLeavesTheOthers)
{
    LadderFilter f;
    for (int lane = 0; lane < kFrameLanes; ++lane)
        f.tune (lane, 0.1f, 0.5f, 0);
    LaneBuffer buffer (64);
    for (int lane = 0; lane < kFrameLanes; ++lane)
        buffer.setLane (lane, constant (64, 0.5));
    f.process (buffer.ptr(), 64, filterLP24, shapeTanh);

    f.clearState (2);
    EXPECT_EQ (f.s4[2], 0.0f);
    EXPECT_EQ (f.shapedPrev[2], 0.0f);
    EXPECT_NE (f.g.value[2], 0.0f);  // tuning kept for the first tick
    EXPECT_NE (f.s4[1], 0.0f);

    f.clearLane (3);
    EXPECT_EQ (f.s1[3], 0.0f);
    EXPECT_EQ (f.g.value[3], 0.0f);
    EXPECT_EQ (f.k.value[3], 0.0f);
    EXPECT_NE (f.g.value[1], 0.0f);
}

} // namespace
