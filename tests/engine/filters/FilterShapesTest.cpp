/*
 * Checks the SSE waveshaping curves of the filters, and the exponential and reciprocal square root
 * helpers beside them, against double-precision math. A shape number selects both a plain scalar
 * reference curve and, through a small wrapper, the vector kernel, and the tests compare the two.
 * The parameterized tests run once per shape number and cover accuracy, the zero point, extreme
 * inputs and the slope through the origin. The remaining tests pin single values worked out by
 * hand, so an error shared by reference and kernel would still show.
 */
#include "filters/FilterShapes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace tulvo;

namespace
{

// The ten curves written out plainly in double precision.
double t (double z) { return z * (27.0 + z * z) / (27.0 + 9.0 * z * z); }
// Turns over at z = 1 and falls beyond it: p (1) = 1, but p (2) = 3 - 4 = -1. The wrap shapes get
// their fold by letting z run to 2 in magnitude instead of stopping at 1.
double p (double z) { return 1.5 * z - 0.5 * z * z * z; }
double clampTo (double z, double low, double high) { return std::min (std::max (z, low), high); }
double clampSym (double z, double a) { return clampTo (z, -a, a); }

double referenceShape (int shape, double u)
{
    switch (shape)
    {
        case shapeTanh: return t (clampSym (u, 3.0));
        case shapePoly: return p (clampSym (u, 1.0));
        case shapeAsym1: { const double z = clampTo (u, -1.0, 3.0); return z > 0.0 ? t (z) : p (z); }
        case shapeAsym2: { const double z = clampSym (u, 3.0); return z > 0.0 ? t (z) : z; }
        case shapeHardLimit: return clampSym (u, 1.0);
        case shapePolyWrap: return p (clampSym (u, 2.0));
        case shapeAsymWrap: { const double z = clampTo (u, -2.0, 3.0); return z > 0.0 ? t (z) : p (z); }
        // Rounds to steps of a quarter: 0.3 gives 1.2, rounds to 1 and comes out as 0.25. The
        // rounding comes before the clamp, so large inputs end at exactly 1 or -1.
        case shapeQuantize: return clampSym (std::nearbyint (4.0 * u) * 0.25, 1.0);
        case shapeAsymQuantize: return u > 0.0 ? clampSym (std::nearbyint (2.0 * u) * 0.5, 1.0) : clampSym (u, 1.0);
        default:
        {
            // The clamp keeps w within about 7, so the exponentials and the square of e1 below
            // stay finite for large u.
            const double w = clampSym (u, 10.2) * 0.686306;
            const double e1 = std::exp (w);
            const double e2 = std::exp (-w * (1.0 + std::exp (-0.75 * std::sqrt (std::fabs (w)))));
            return (e1 - e2) * e1 / (e1 * e1 + 1.0);
        }
    }
}

// The shape is a template argument of the kernel, so withFilterShape turns the run-time number
// into a type whose value the generic lambda reads. The input is copied to four lanes and the
// first is returned.
float shapeOf (int shape, float u)
{
    float out[4];
    withFilterShape (shape, [&] (auto s) { _mm_storeu_ps (out, applyFilterShape<decltype (s)::value> (_mm_set1_ps (u))); });
    return out[0];
}

// Gives curve (z) / z, the gain from the origin to the point on the curve, not the derivative at
// z.
float slopeOf (int shape, float z)
{
    float out[4];
    withFilterShape (shape, [&] (auto s) { _mm_storeu_ps (out, filterShapeSlope<decltype (s)::value> (_mm_set1_ps (z))); });
    return out[0];
}

std::string nameOf (int shape)
{
    // Indexed by shape number without a bounds check, so the order must follow the shape
    // enumerators. The strings also become test name suffixes, which must be unique and free of
    // spaces and punctuation.
    static const char* const names[] = { "tanh",     "poly",      "asym1",    "asym2",    "hardlimit",
                                         "polywrap", "asymwrap", "quantize", "asymqntz", "asym3" };
    return names[shape];
}

class EveryShape : public testing::TestWithParam<int>
{
};

INSTANTIATE_TEST_SUITE_P (Shapes, EveryShape, testing::Range (0, (int) kNumFilterShapes),
                          [] (const testing::TestParamInfo<int>& shapeInfo) { return nameOf (shapeInfo.param); });

TEST_P (EveryShape, FollowsItsCurveAcrossAndBeyondItsKnees)
{
    const int shape = GetParam();
    double worst = 0.0;
    for (int i = -2400; i <= 2400; ++i)
    {
        // Sweeps about -12 to 12 in steps of 0.005, past the widest clamp at 10.2. Without the
        // offset, i = 25 would land on 0.125, a tie for the quarter steps.
        const float u = (float) i * (1.0f / 200.0f) + 0.0013f;  // off the quantizer's ties
        worst = std::max (worst, std::fabs ((double) shapeOf (shape, u) - referenceShape (shape, (double) u)));
    }
    EXPECT_LT (worst, 2e-6) << nameOf (shape);
}

TEST_P (EveryShape, IsZeroAtZero)
{
    EXPECT_EQ (shapeOf (GetParam(), 0.0f), 0.0f);
}

TEST_P (EveryShape, TurnsAnyInputIntoABoundedValue)
{
    const int shape = GetParam();
    const float inf = std::numeric_limits<float>::infinity();
    for (float u : { std::nanf (""), inf, -inf, 1e30f, -1e30f, std::numeric_limits<float>::max(),
                     -std::numeric_limits<float>::max() })
    {
        const float o = shapeOf (shape, u);
        EXPECT_TRUE (std::isfinite (o)) << nameOf (shape) << " at " << u;
        // The limit is 3 and not 1 because shapeAsym2 passes negative values straight through down
        // to its clamp at -3.
        EXPECT_LE (std::fabs (o), 3.0f) << nameOf (shape) << " at " << u;
    }
}

TEST_P (EveryShape, SlopeThroughTheOriginIsFiniteAtSilenceAndMatchesTheCurve)
{
    const int shape = GetParam();
    for (float z : { 0.0f, -0.0f, 1e-30f, -1e-30f })
    {
        // At zero the quotient would be 0 / 0, so the expected slope is taken at 2^-16 on the side
        // given by the sign bit. The side matters even for -0.0: shapeAsym1 has slope 1 above zero
        // and 1.5 below.
        const double safe = std::signbit (z) ? -1.0 / 65536.0 : 1.0 / 65536.0;
        // asym3 forms its value as a difference of two exponentials near 1,
        // which at 2^-16 leaves only a few significant bits.
        const double tolerance = shape == shapeAsym3 ? 1e-2 : 1e-4;
        EXPECT_NEAR (slopeOf (shape, z), referenceShape (shape, safe) / safe, tolerance) << nameOf (shape) << " at " << z;
    }
    for (float z : { 0.3f, -0.7f, 2.5f, -5.0f })
        EXPECT_NEAR (slopeOf (shape, z), referenceShape (shape, z) / z, 2e-6) << nameOf (shape) << " at " << z;
}

TEST (FilterShapes, LinearNearZeroWithTheSlopesTheCurvesHave)
{
    // The small-signal gain of each curve: what the filters' linear
    // responses are built on. Quantizers swallow small signals entirely.
    const struct { int shape; float slope; } cases[] = {
        { shapeTanh, 1.0f },     { shapePoly, 1.5f },      { shapeAsym2, 1.0f }, { shapeHardLimit, 1.0f },
        { shapePolyWrap, 1.5f }, { shapeQuantize, 0.0f }, { shapeAsymQuantize, 0.0f },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (slopeOf (c.shape, 1e-3f), c.slope, 2e-5) << nameOf (c.shape);
}

TEST (FilterShapes, WrapCurvesFoldBackAndQuantizersStep)
{
    EXPECT_FLOAT_EQ (shapeOf (shapePolyWrap, 1.0f), 1.0f);
    EXPECT_FLOAT_EQ (shapeOf (shapePolyWrap, 2.0f), -1.0f);
    // Inputs past 2 are held at the end of the fold, so 7 gives the same -1 as 2 does.
    EXPECT_FLOAT_EQ (shapeOf (shapePolyWrap, 7.0f), -1.0f);
    EXPECT_FLOAT_EQ (shapeOf (shapeAsymWrap, -2.0f), 1.0f);
    EXPECT_FLOAT_EQ (shapeOf (shapeTanh, 3.0f), 1.0f);
    EXPECT_FLOAT_EQ (shapeOf (shapeAsym2, -2.5f), -2.5f);
    EXPECT_EQ (shapeOf (shapeQuantize, 0.3f), 0.25f);
    EXPECT_EQ (shapeOf (shapeQuantize, 0.125f), 0.0f);  // ties go to even
    EXPECT_EQ (shapeOf (shapeQuantize, 1e9f), 1.0f);
    EXPECT_EQ (shapeOf (shapeQuantize, -1e9f), -1.0f);
    EXPECT_EQ (shapeOf (shapeAsymQuantize, 0.3f), 0.5f);
    EXPECT_EQ (shapeOf (shapeAsymQuantize, -0.3f), -0.3f);
}

TEST (FilterShapes, OutOfRangeShapeNumbersTakeTheNearestCurve)
{
    EXPECT_EQ (shapeOf (-4, 2.0f), shapeOf (shapeTanh, 2.0f));
    EXPECT_EQ (shapeOf (99, 2.0f), shapeOf (shapeAsym3, 2.0f));
}

TEST (FilterShapes, ExponentialIsAccurateOverTheWholeClampedRange)
{
    double worst = 0.0;
    // Stays within about 88 either way, where the exact result still fits a float at the top.
    for (int i = -8800; i <= 8800; ++i)
    {
        const float x = (float) i * 0.01f + 0.00371f;
        float out[4];
        _mm_storeu_ps (out, filter_sse::exponential (_mm_set1_ps (x)));
        const double exact = std::exp ((double) x);
        if (exact > 1e-37)  // below that the engine flushes to zero
            worst = std::max (worst, std::fabs ((double) out[0] - exact) / exact);
    }
    EXPECT_LT (worst, 5e-7);

    float out[4];
    // Lane 0 must saturate to the exponential of 88.37626, the top of the clamped range, rather
    // than overflow to infinity.
    _mm_storeu_ps (out, filter_sse::exponential (_mm_setr_ps (1000.0f, -1000.0f, std::nanf (""), 88.37626f)));
    EXPECT_TRUE (std::isfinite (out[0]));
    EXPECT_NEAR (out[0] / std::exp ((double) 88.37626f), 1.0, 1e-6);
    EXPECT_LT (out[1], 1e-37f);
    EXPECT_TRUE (std::isfinite (out[2]));
    EXPECT_TRUE (std::isfinite (out[3]));
}

TEST (FilterShapes, ReciprocalSquareRootIsNearlyExact)
{
    for (float a : { 1.0f, 1.7f, 3.3f, 100.0f, 12345.0f })
    {
        float out[4];
        _mm_storeu_ps (out, filter_sse::reciprocalSqrt (_mm_set1_ps (a)));
        // Dividing the tolerance by the root makes it a relative error of 1e-6; for 12345 that is
        // about 9e-9 absolute.
        EXPECT_NEAR (out[0], 1.0 / std::sqrt ((double) a), 1e-6 / std::sqrt ((double) a)) << a;
    }
}

} // namespace
