/*
 * Compares a four-lane ladder filter with a double-precision model, then checks what the model
 * does not cover, such as exact silence, the band-stop's integer mixing and the clearing of lanes.
 * tune sets a lane's coefficients and their ramp, and process filters the interleaved lanes in
 * place. The model copies the coefficients between those two calls and then runs the same input
 * frame by frame. Levels are kept low in that comparison, because the model leaves out the bending
 * of the curves.
 */
#include "engine/filters/FilterTestSupport.h"
#include "filters/AlternativeFilter.h"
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

// The zero-delay-feedback ladder in double precision with every curve's
// slope at 1 (the hard limit below its knee), fed the same float tuning.
struct AlternativeModel
{
    int type = filterLP24;
    double d = 0, d2 = 0, k = 0, dStep = 0, d2Step = 0, kStep = 0;
    double z1 = 0, z2 = 0, z3 = 0, z4 = 0, inPrev = 0;

    // Call this after tune and before process, so that the model starts the block from the same
    // values and steps as the filter. The states z1 to z4 are left alone and run on from block to
    // block.
    void take (const AlternativeFilter& f, int lane)
    {
        d = f.d.value[lane], d2 = f.d2.value[lane], k = f.k.value[lane];
        dStep = f.d.step[lane], d2Step = f.d2.step[lane], kStep = f.k.step[lane];
    }

    double tick (double x)
    {
        // The input is divided by 16 here, doubled in v and multiplied by 8 on return, so 0.1
        // becomes 0.00625, then 0.0125, then 0.1 again.
        const double e = x / 16.0;
        inPrev = e;
        const double p = 1.0 / (1.0 + d);
        const double q3 = p * d, q2 = p * d * q3, q1 = p * d * q2, q0 = d * p * q1;
        // Each stage gives y = p * (z + d * input). Nesting the four leaves y4 as a sum over the
        // states plus q0 * v, with q0 = (p * d)^4. As v itself contains -k * y4, collecting y4 on
        // one side gives the divisor q0 * k + 1, and the feedback can use the current frame's
        // output without iterating.
        const double y4 = (p * z4 + q3 * p * z3 + q2 * p * z2 + q1 * p * z1 + (k + 2.0) * q0 * e) / (q0 * k + 1.0);
        const double v = 2.0 * e - k * (y4 - e);
        const double y1 = p * (z1 + d * v);
        // The LP303 type differs in this update alone: y1 above is still solved with d.
        z1 += 2.0 * (type == filterLP303 ? d2 : d) * (v - y1);
        const double y2 = p * (z2 + d * y1);
        z2 += 2.0 * d * (y1 - y2);
        const double y3 = p * (z3 + d * y2);
        z3 += 2.0 * d * (y2 - y3);
        z4 += 2.0 * d * (y3 - y4);
        // Beyond the knee the filter would limit and the model would not, so a mismatch there
        // would tell nothing.
        EXPECT_LE (std::max ({ std::fabs (z1), std::fabs (z2), std::fabs (z3), std::fabs (z4), std::fabs (v) }), 1.0)
            << "left the linear range";
        // The ramp moves after the frame is computed, so frame n of a block uses the starting
        // value plus n steps.
        d += dStep, d2 += d2Step, k += kStep;

        double out;
        // With G as the response of one stage, HP12 is (1 - G)^2, HP24 is (1 - G)^4, BP12 is 2G(1
        // - G) and BP24 is its square. G(1 - G) has magnitude 1/2 at the cutoff, so the factors 2
        // and 4 bring the band-pass peaks to 1 relative to v.
        switch (type)
        {
            case filterLP12: out = y2; break;
            case filterBP12: out = 2 * y1 - 2 * y2; break;
            case filterBP24: out = 4 * y2 - 8 * y3 + 4 * y4; break;
            case filterHP12: out = v - 2 * y1 + y2; break;
            case filterHP24: out = v - 4 * y1 + 6 * y2 - 4 * y3 + y4; break;
            case filterLP6: out = y1; break;
            case filterLP18: out = y3; break;
            default: out = y4; break;
        }
        return 8.0 * out;
    }
};

// BS24 is left out because it combines integers bit by bit, which a linear model cannot follow; it
// has its own test below.
const int kTypes[] = { filterLP12, filterLP24, filterBP12, filterBP24, filterHP12,
                       filterHP24, filterLP6,  filterLP18, filterLP303 };

void expectMatchesModel (int type, double resonance)
{
    const int blocks = 48, frames = 64 * blocks;
    const double cutoffs[kFrameLanes][2] = { { 80.0, 300.0 }, { 1000.0, 600.0 }, { 5000.0, 9000.0 }, { 16000.0, 19000.0 } };

    AlternativeFilter filter;
    AlternativeModel models[kFrameLanes];
    LaneBuffer buffer (frames);
    for (int lane = 0; lane < kFrameLanes; ++lane)
    {
        // Each lane gets its own noise, so that lanes mixed up with one another would show.
        buffer.setLane (lane, noise (frames, 0.05, 21u + (unsigned) lane));
        models[lane].type = type;
    }
    const LaneBuffer input = buffer;

    double worst = 0.0, peak = 0.0;
    for (int b = 0; b < blocks; ++b)
    {
        for (int lane = 0; lane < kFrameLanes; ++lane)
        {
            // The first block sets the coefficients at once, and later ones glide over their 64
            // frames. The cutoffs swap every 8 blocks: lane 0 runs at 80 Hz in blocks 0 to 7 and
            // heads for 300 Hz from block 8.
            filter.tune (lane, (float) omegaAt (cutoffs[lane][(b / 8) % 2], 44100.0), (float) resonance, b == 0 ? 0 : 64);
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
    // The bound below is relative to the peak, so the peak must first be shown to be well above
    // silence.
    EXPECT_GT (peak, 0.005);
    EXPECT_LT (worst, 2e-5 * peak) << "type " << type << " r " << resonance;
}

TEST (AlternativeFilter, EveryTypeMatchesItsLinearModel)
{
    for (int type : kTypes)
        for (double r : { 0.0, 0.3 })
            expectMatchesModel (type, r);
}

TEST (AlternativeFilter, SilenceGivesExactZerosWhateverTheSettings)
{
    for (int type : kTypes)
        for (int shape = 0; shape < kNumFilterShapes; ++shape)
            for (float r : { 0.0f, 1.0f })
            {
                AlternativeFilter f;
                for (int lane = 0; lane < kFrameLanes; ++lane)
                    f.tune (lane, 0.01f + 0.2f * (float) lane, r, 0);
                LaneBuffer buffer (256);
                f.process (buffer.ptr(), buffer.frames, type, shape);
                // The comparison is exact: a curve that was not zero at zero input would leave an
                // offset here.
                for (float y : buffer.data)
                    ASSERT_EQ (y, 0.0f) << "type " << type << " shape " << shape;
                for (int lane = 0; lane < kFrameLanes; ++lane)
                    ASSERT_EQ (f.z1[lane] + f.z2[lane] + f.z3[lane] + f.z4[lane], 0.0f);
            }
}

TEST (AlternativeFilter, LowPassHasUnityGainAtDcWithoutResonance)
{
    for (int type : { filterLP6, filterLP12, filterLP18, filterLP24 })
    {
        AlternativeFilter f;
        // The loop's gain at DC is (2 + k) / (2 * (1 + k)), which is 1 for k = 0 but 0.75 for k =
        // 1, so the test holds without resonance only.
        f.tune (0, (float) omegaAt (500.0, 44100.0), 0.0f, 0);
        LaneBuffer buffer (40000);
        buffer.setLane (0, constant (buffer.frames, 0.1));
        f.process (buffer.ptr(), buffer.frames, type, shapeHardLimit);
        EXPECT_NEAR (buffer.at (buffer.frames - 1, 0), 0.1, 1e-6) << type;
    }
    // At DC the four stages settle at the level of v, so the weights cancel: 1 - 4 + 6 - 4 + 1 for
    // HP24 and 4 - 8 + 4 for BP24.
    for (int type : { filterHP12, filterHP24, filterBP12, filterBP24 })
    {
        AlternativeFilter f;
        f.tune (0, (float) omegaAt (500.0, 44100.0), 0.0f, 0);
        LaneBuffer buffer (40000);
        buffer.setLane (0, constant (buffer.frames, 0.1));
        f.process (buffer.ptr(), buffer.frames, type, shapeHardLimit);
        EXPECT_NEAR (buffer.at (buffer.frames - 1, 0), 0.0, 1e-6) << type;
    }
}

TEST (AlternativeFilter, Lp303IntegratesItsFirstStageWithTanOmega)
{
    AlternativeFilter lp24, lp303;
    const float w = 0.2f;
    lp24.tune (0, w, 0.0f, 0);
    lp303.tune (0, w, 0.0f, 0);
    EXPECT_FLOAT_EQ (lp303.d.value[0], (float) std::tan (0.1));
    EXPECT_FLOAT_EQ (lp303.d2.value[0], (float) std::tan (0.2));

    float a[4] = { 0.5f, 0, 0, 0 }, b[4] = { 0.5f, 0, 0, 0 };
    lp24.process (a, 1, filterLP24, shapeHardLimit);
    lp303.process (b, 1, filterLP303, shapeHardLimit);
    // Same frame output (solved with tan(w/2)), stage 1 state moved further.
    EXPECT_EQ (a[0], b[0]);
    // From rest, z1 becomes 2 * d * (v - y1), with d2 in place of d for LP303. v and y1 agree in
    // both filters, so the ratio is 0.20271 / 0.10033 = 2.0203, and stage 2, fed the same y1, ends
    // up equal.
    EXPECT_NEAR (lp303.z1[0] / lp24.z1[0], std::tan (0.2) / std::tan (0.1), 1e-5);
    EXPECT_EQ (lp303.z2[0], lp24.z2[0]);
}

TEST (AlternativeFilter, BandStopMixesItsInputWithTheScaledBandPassBitByBit)
{
    const int frames = 4096;
    const std::vector<float> x = noise (frames, 0.5, 9u);
    AlternativeFilter bandPass, bandStop;
    LaneBuffer bp (frames), bs (frames);
    for (int lane = 0; lane < kFrameLanes; ++lane)
    {
        for (AlternativeFilter* f : { &bandPass, &bandStop })
            f->tune (lane, (float) omegaAt (400.0 * (lane + 1), 44100.0), 0.25f * (float) lane, 0);
        bp.setLane (lane, x);
        bs.setLane (lane, x);
    }
    bandPass.process (bp.ptr(), frames, filterBP24, shapeAsym1);
    bandStop.process (bs.ptr(), frames, filterBS24, shapeAsym1);

    for (int n = 0; n < frames; ++n)
        for (int lane = 0; lane < kFrameLanes; ++lane)
        {
            // BP24's output carries the factor 8, BS24 mixes the band-pass
            // at the loop's own scale and applies the 8 afterwards.
            const auto dry = (std::int32_t) std::nearbyint (x[(std::size_t) n] * 32768.0f);
            const auto wet = (std::int32_t) std::nearbyint (bp.at (n, lane) * 0.125f * 32768.0f);
            // A dry sample of 0.25 is 8192 and a band-pass output of 1.0 is 0.125 * 32768 = 4096;
            // their XOR is 12288, and times 8 / 32768 that is 3.0. Bits set in both cancel.
            ASSERT_EQ (bs.at (n, lane), (float) (dry ^ wet) * (8.0f / 32768.0f)) << n << " " << lane;
        }
}

TEST (AlternativeFilter, TwentyKilohertzStaysTameAtLowHostRates)
{
    // Unheld, 20 kHz at a 22.05 kHz host made LP303's first stage peak near
    // 40 times its input, and at lower rates diverge.
    for (double host : { 8000.0, 11025.0, 22050.0 })
        for (int type : { filterLP303, filterLP24 })
        {
            double peakGain = 0.0;
            for (double omega = 0.01; omega < 3.1; omega *= 1.25)
            {
                AlternativeFilter f;
                // 20 kHz lies above half of these host rates. At 22050 Hz it would be 5.7 radians
                // per frame, past the pole of tan (w / 2) at pi, so the cutoff has to be held
                // below that.
                f.tune (0, (float) omegaAt (20000.0, host), 0.0f, 0);
                LaneBuffer buffer (4096);
                buffer.setLane (0, sine (buffer.frames, 0.01, omega));
                f.process (buffer.ptr(), buffer.frames, type, shapeTanh);
                peakGain = std::max (peakGain, peakOf (buffer.lane (0), 2048) / 0.01);
            }
            EXPECT_LT (peakGain, 1.1) << host << " type " << type;
        }
}

TEST (AlternativeFilter, ClearingALaneLeavesTheOthers)
{
    AlternativeFilter f;
    for (int lane = 0; lane < kFrameLanes; ++lane)
        f.tune (lane, 0.1f, 0.5f, 0);
    LaneBuffer buffer (64);
    for (int lane = 0; lane < kFrameLanes; ++lane)
        buffer.setLane (lane, constant (64, 0.5));
    f.process (buffer.ptr(), 64, filterLP24, shapeTanh);

    // clearState drops the signal history and keeps the tuning, while clearLane drops both. Lanes
    // 2 and 3 are looked at after both calls.
    f.clearState (0);
    EXPECT_EQ (f.z4[0], 0.0f);
    EXPECT_EQ (f.inPrev[0], 0.0f);
    EXPECT_NE (f.d.value[0], 0.0f);
    f.clearLane (1);
    EXPECT_EQ (f.z1[1], 0.0f);
    EXPECT_EQ (f.d.value[1], 0.0f);
    EXPECT_EQ (f.k.value[1], 0.0f);
    EXPECT_NE (f.z4[2], 0.0f);
    EXPECT_NE (f.d2.value[3], 0.0f);
}

} // namespace
