/*
 * Pins down how a parameter's integers map to the 0..1 floats a host keeps. With n integers in a
 * range, each owns a share 1/n wide: normalizeParameter returns the middle of the share, and
 * denormalizeParameter behaves as scaling by n, dropping the fraction, adding the minimum and
 * clamping. The tests go from the round trip over every range, through exact midpoints, to host
 * values on and beyond the edges.
 */
#include "ParameterNormalisation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace tulvo;

namespace
{
const ParameterDescriptor& descriptorNamed (const char* name)
{
    const int index = findParameterIndex (name);
    EXPECT_GE (index, 0) << name;
    return *parameterDescriptors[index];
}
} // namespace

TEST (ParameterNormalisation, EveryIntegerOfEveryRangeSurvivesTheRoundTrip)
{
    for (int i = 0; i < kNumParameters; ++i)
    {
        const ParameterDescriptor& d = *parameterDescriptors[i];
        for (int value = d.minValue; value <= d.maxValue; ++value)
        {
            const float stored = normalizeParameter (value, d);
            // A midpoint lies half a share from either end, so 0 and 1 themselves are not reached.
            // The same half share is the margin that keeps float rounding from tipping a value
            // into its neighbour.
            ASSERT_GT (stored, 0.0f) << d.name << ' ' << value;
            ASSERT_LT (stored, 1.0f) << d.name << ' ' << value;
            ASSERT_EQ (denormalizeParameter (stored, d), value) << d.name;
        }
    }
}

TEST (ParameterNormalisation, StoredValuesSitInTheMiddleOfTheirShare)
{
    // Cutoff has 128 integers, so the midpoints are 0.5 / 128, 64.5 / 128 and 127.5 / 128, all
    // exact in a float.
    const ParameterDescriptor& cutoff = descriptorNamed ("Cutoff");
    EXPECT_EQ (normalizeParameter (0, cutoff), 0.00390625f);
    EXPECT_EQ (normalizeParameter (64, cutoff), 0.50390625f);
    EXPECT_EQ (normalizeParameter (127, cutoff), 0.99609375f);
}

TEST (ParameterNormalisation, HostValuesAreTruncatedAndClampedToTheRange)
{
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr float inf = std::numeric_limits<float>::infinity();

    struct Case
    {
        const char* parameter;
        float hostValue;
        int expected;
    };
    // For "A Steps", 0.5 gives 1 + 16 = 17, while 1.0 gives 1 + 32 = 33 and is clamped to 32. NaN
    // has to come out as the minimum, although it compares false with every bound.
    const Case cases[] = {
        // 0..127
        { "Cutoff", -0.5f, 0 },
        { "Cutoff", 0.0f, 0 },
        { "Cutoff", 0.5f, 64 },
        { "Cutoff", 1.0f, 127 },
        { "Cutoff", 1.5f, 127 },
        { "Cutoff", nan, 0 },
        { "Cutoff", inf, 127 },
        { "Cutoff", -inf, 0 },
        { "Cutoff", std::numeric_limits<float>::max(), 127 },
        { "Cutoff", -std::numeric_limits<float>::max(), 0 },
        { "Cutoff", std::numeric_limits<float>::denorm_min(), 0 },
        // 1..32: the minimum is not zero
        { "A Steps", 0.0f, 1 },
        { "A Steps", 0.5f, 17 },
        { "A Steps", 1.0f, 32 },
        { "A Steps", -0.5f, 1 },
        { "A Steps", 1.5f, 32 },
        { "A Steps", nan, 1 },
        { "A Steps", inf, 32 },
        { "A Steps", -inf, 1 },
        // 0..1: a switch flips at one half
        { "Delay Sync", 0.0f, 0 },
        { "Delay Sync", 0.49999997f, 0 },
        { "Delay Sync", 0.5f, 1 },
        { "Delay Sync", 1.0f, 1 },
        { "Delay Sync", nan, 0 },
        // 0..128, the widest of the step-velocity ranges
        { "A V05", 1.0f, 128 },
        { "A V00", 1.0f, 127 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (denormalizeParameter (c.hostValue, descriptorNamed (c.parameter)), c.expected)
            << c.parameter << " at " << c.hostValue;
}
