#include "filters/AlternativeFilter.h"
#include "filters/FilterCoefficient.h"
#include "filters/LadderFilter.h"

#include <gtest/gtest.h>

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
    EXPECT_EQ (clampFilterOmega (2.0f), kMaxFilterOmega);
    EXPECT_EQ (clampFilterOmega (inf), kMaxFilterOmega);
    EXPECT_EQ (clampFilterOmega (-1.0f), 0.0f);
    EXPECT_EQ (clampFilterOmega (std::nanf ("")), 0.0f);
    EXPECT_EQ (clampResonance (0.4f), 0.4f);
    EXPECT_EQ (clampResonance (7.0f), 1.0f);
    EXPECT_EQ (clampResonance (-inf), 0.0f);
    EXPECT_EQ (clampResonance (std::nanf ("")), 0.0f);
}

TEST (FilterCoefficient, TheCutoffBoundSitsBelowTheHostNyquistAndAbove20kHzAtCdRate)
{
    // w = 2 pi f / (4 x host rate), so the bound is a fixed fraction of the
    // host rate: 0.46.
    const double fraction = (double) kMaxFilterOmega * 4.0 / (2.0 * 3.14159265358979323846);
    EXPECT_NEAR (fraction, 0.46, 1e-7);
    EXPECT_GT (fraction * 44100.0, 20000.0);
}

TEST (FilterCoefficient, KernelLimitsCoverEveryValueTheTuningCanGive)
{
    const double w = (double) kMaxFilterOmega;
    EXPECT_GE (AlternativeFilter::kMaxD, (float) std::tan (w / 2.0));
    EXPECT_GE (AlternativeFilter::kMaxD2, (float) std::tan (w));
    EXPECT_LT (AlternativeFilter::kMaxD2, 1.0f + (float) std::tan (w / 2.0));  // the LP303 stage's stable range
    EXPECT_EQ (LadderFilter::kMaxG, (float) ladderStageCoefficient (w));
    EXPECT_EQ (LadderFilter::kMaxG1, (float) ladderStageCoefficient (2.0 * w));
    for (int i = 0; i <= 1000; ++i)
    {
        const double x = w * i / 1000.0;
        EXPECT_LE ((float) ladderFeedbackGain (x, 1.0), LadderFilter::kMaxK);
        EXPECT_GE (ladderStageCoefficient (2.0 * x), 0.0);
        EXPECT_LE (ladderStageCoefficient (2.0 * x), 1.0);
    }
}

} // namespace
