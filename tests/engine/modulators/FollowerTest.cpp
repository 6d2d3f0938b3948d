/*
 * Checks a four-lane smoother that follows a signal and its magnitude with a 5 ms time constant.
 * Each lane is started with its own rate, then process reads interleaved frames of four floats and
 * updates all lanes together. The signed value settles on four times the input, the absolute value
 * on the plain magnitude.
 */
#include "modulators/Follower.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using tulvo::Follower;

namespace
{

constexpr int kLanes = 4;

// Aligned to 16 bytes, so a vector of frames can be handed to process as one run of interleaved
// floats.
struct alignas (16) Frame
{
    float lane[kLanes];
};

} // namespace

TEST (Follower, StartSetsTheFiveMillisecondCoefficientAndClearsTheValues)
{
    struct Case
    {
        float rate;
        float coefficient;
    };
    const Case cases[] = {
        { 176400.0f, std::exp (-1.0f / (0.005f * 176400.0f)) },
        { 192000.0f, std::exp (-1.0f / (0.005f * 192000.0f)) },
        { 32000.0f, std::exp (-1.0f / (0.005f * 32000.0f)) },
        // No usable rate: the follower passes the signal straight on.
        { 0.0f, 0.0f },
        { -44100.0f, 0.0f },
        { std::numeric_limits<float>::quiet_NaN(), 0.0f },
        { std::numeric_limits<float>::infinity(), 0.0f },
    };
    for (const Case& c : cases)
    {
        Follower f {};
        // Left-over values show that start clears its own lane, and the 5 in lane 1 shows that it
        // clears no other.
        f.value[2] = f.absValue[2] = 3.0f;
        f.value[1] = 5.0f;
        f.start (2, c.rate);
        EXPECT_FLOAT_EQ (f.coefficient[2], c.coefficient) << c.rate;
        EXPECT_EQ (f.value[2], 0.0f);
        EXPECT_EQ (f.absValue[2], 0.0f);
        EXPECT_EQ (f.value[1], 5.0f);  // other lanes untouched
    }
}

TEST (Follower, SettlesOnFourTimesTheSignalAndItsMagnitudeWithA5msTimeConstant)
{
    const float rates[kLanes] = { 176400.0f, 192000.0f, 88200.0f, 176400.0f };
    const float inputs[kLanes] = { 0.25f, -0.5f, 0.1f, 0.0f };
    Follower f {};
    for (int k = 0; k < kLanes; ++k)
        f.start (k, rates[k]);

    // One time constant: 1 - 1/e of the way.
    std::vector<Frame> block (1, Frame { { inputs[0], inputs[1], inputs[2], inputs[3] } });
    for (int k = 0; k < kLanes; ++k)
    {
        // Each lane has its own rate and so its own time constant, 882 frames at 176.4 kHz but 441
        // at 88.2 kHz. A fresh copy per lane lets each run stop at the right frame.
        Follower g = f;
        const int frames = (int) std::lround (0.005 * rates[k]);
        for (int n = 0; n < frames; ++n)
            g.process (block[0].lane, 1);
        const double reached = 1.0 - std::exp (-1.0);
        EXPECT_NEAR (g.value[k], 4.0 * inputs[k] * reached, 1e-3) << k;
        EXPECT_NEAR (g.absValue[k], std::fabs (inputs[k]) * reached, 1e-3) << k;
    }

    // At the highest rate a time constant is 960 frames, so 20000 frames leave a remainder of
    // about e^-20.
    std::vector<Frame> steady (20000, block[0]);
    f.process (steady.data()->lane, (int) steady.size());
    for (int k = 0; k < kLanes; ++k)
    {
        EXPECT_NEAR (f.value[k], 4.0f * inputs[k], 1e-4f) << k;
        EXPECT_NEAR (f.absValue[k], std::fabs (inputs[k]), 1e-4f) << k;
    }
}

TEST (Follower, AbsoluteValueRectifiesWhileTheValueAveragesOut)
{
    Follower f {};
    for (int k = 0; k < kLanes; ++k)
        f.start (k, 176400.0f);
    // A 1 kHz square of amplitude 0.5 in every lane.
    std::vector<Frame> square (176400 / 10);
    // Half periods of 88 frames make 176400 / 176 = 1002 Hz. The signed value is driven by +2 and
    // -2 and swings by about 2 x 88 / (2 x 882) = 0.1 round zero.
    for (std::size_t n = 0; n < square.size(); ++n)
        for (float& s : square[n].lane)
            s = (n / 88) % 2 == 0 ? 0.5f : -0.5f;
    f.process (square.data()->lane, (int) square.size());
    for (int k = 0; k < kLanes; ++k)
    {
        EXPECT_NEAR (f.absValue[k], 0.5f, 1e-4f);
        EXPECT_NEAR (f.value[k], 0.0f, 0.1f);  // ripple of the 5 ms smoother at 1 kHz
    }
}
