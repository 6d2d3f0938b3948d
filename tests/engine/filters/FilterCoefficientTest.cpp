#include "filters/AlternativeFilter.h"
#include "filters/FilterCoefficient.h"
#include "filters/LadderFilter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace tulvo;

namespace
{

TEST (FilterCoefficient, SetsAtOnceOrReachesTheValueAfterTheGivenFrames)
{
    FilterCoefficient c;
    c.tune (2, 0.5f, 0);
    EXPECT_EQ (c.value[2], 0.5f);
    EXPECT_EQ (c.step[2], 0.0f);

    c.tune (2, 1.5f, 64);
    EXPECT_EQ (c.value[2], 0.5f);
    EXPECT_EQ (c.step[2], 1.0f / 64.0f);
    c.skip (64);
    EXPECT_FLOAT_EQ (c.value[2], 1.5f);
    EXPECT_EQ (c.value[1], 0.0f);
}

TEST (FilterCoefficient, HoldsBothEndsOfABlockInsideTheRange)
{
    FilterCoefficient c;
    const float nan = std::nanf ("");
    const float values[4] = { 0.5f, 0.5f, nan, 3.0f };
    const float steps[4] = { 0.1f, -0.1f, 0.0f, nan };
    for (int lane = 0; lane < 4; ++lane)
        c.value[lane] = values[lane], c.step[lane] = steps[lane];

    c.holdWithin (64, 0.0f, 1.0f);
    EXPECT_EQ (c.value[0], 0.5f);
    EXPECT_FLOAT_EQ (c.value[0] + 64.0f * c.step[0], 1.0f);  // was heading for 6.9
    EXPECT_FLOAT_EQ (c.value[1] + 64.0f * c.step[1], 0.0f);  // and for -5.9
    EXPECT_EQ (c.value[2], 0.0f);                            // NaN taken as the low end
    EXPECT_EQ (c.value[3], 1.0f);
    EXPECT_EQ (c.step[3], 0.0f);

    // A ramp that stays inside is left alone.
    c.tune (0, 0.5f, 0);
    c.tune (0, 0.75f, 64);
    const float step = c.step[0];
    c.holdWithin (64, 0.0f, 1.0f);
    EXPECT_EQ (c.step[0], step);
}

TEST (FilterCoefficient, CutoffAndResonanceAreClampedToTheStableRange)
{
    const float inf = std::numeric_limits<float>::infinity();
    EXPECT_EQ (clampFilterOmega (0.3f), 0.3f);
    EXPECT_EQ (clampFilterOmega (2.0f), 2.0f);
    EXPECT_EQ (clampFilterOmega (3.0f), kMaxFilterOmega);
    EXPECT_EQ (clampFilterOmega (inf), kMaxFilterOmega);
    EXPECT_EQ (clampFilterOmega (-1.0f), 0.0f);
    EXPECT_EQ (clampFilterOmega (std::nanf ("")), 0.0f);
    EXPECT_EQ (clampResonance (0.4f), 0.4f);
    EXPECT_EQ (clampResonance (7.0f), 1.0f);
    EXPECT_EQ (clampResonance (-inf), 0.0f);
    EXPECT_EQ (clampResonance (std::nanf ("")), 0.0f);
}

TEST (FilterCoefficient, TheCutoffBoundSitsJustBelowTheInternalNyquistAndAbove20kHzAtCommonRates)
{
    // w = 2 pi f / internal rate: the bound is 0.46 of the internal rate,
    // 1.84 host rates, so a 20 kHz cutoff is never held at 11.025 kHz or above.
    const double fraction = (double) kMaxFilterOmega / (2.0 * 3.14159265358979323846);
    EXPECT_NEAR (fraction, 0.46, 1e-7);
    EXPECT_GT (fraction * 4.0 * 11025.0, 20000.0);
    // The kernels' own holds sit above 20 kHz from 15.7 kHz up (the
    // alternative "LP303" first stage aside).
    const double own = std::min ((double) AlternativeFilter::kMaxOmega, LadderFilter::kMaxLp303StageAngle / 2.0);
    EXPECT_GT (own / (2.0 * 3.14159265358979323846) * 4.0 * 16000.0, 20000.0);
}

TEST (FilterCoefficient, KernelLimitsCoverEveryValueTheTuningCanGive)
{
    const double w = (double) kMaxFilterOmega;
    const double alternative = (double) AlternativeFilter::kMaxOmega;
    const double alternative303 = (double) AlternativeFilter::kMaxLp303Omega;
    EXPECT_GE (AlternativeFilter::kMaxD, (float) std::tan (alternative / 2.0));
    EXPECT_LT (AlternativeFilter::kMaxD, 2.0f);  // the loop gain with a slope of -0.5
    EXPECT_GE (AlternativeFilter::kMaxD2, (float) std::tan (alternative303));
    EXPECT_LT (AlternativeFilter::kMaxD2, 1.0f + (float) std::tan (alternative303 / 2.0));  // the LP303 stage's stable range
    for (int i = 0; i <= 1000; ++i)
    {
        const double x = w * i / 1000.0;
        EXPECT_LE ((float) ladderFeedbackGain (x, 1.0), LadderFilter::kMaxK);
        EXPECT_GE (ladderStageCoefficient (x), 0.0);
        EXPECT_LE ((float) ladderStageCoefficient (x), LadderFilter::kMaxG);
        const double stage = std::min (2.0 * x, LadderFilter::kMaxLp303StageAngle);
        if (i > 0)
        {
            EXPECT_GT (ladderStageCoefficient (stage), 0.0);  // a stage that moves, never one that grows
        }
        EXPECT_LE ((float) ladderStageCoefficient (stage), LadderFilter::kMaxG1);
    }
}

} // namespace
