/*
 * Checks pitch glides in the linear, octave-timed, glissando and two exponential modes. A glide is
 * placed with jumpTo, aimed with start, and advanced by tick with the mode passed on each call. A
 * step of 0 is the sign of arrival, and by then the current pitch must equal the target exactly,
 * however the float steps have rounded. The remaining tests look at the distance left after the
 * glide time, the semitones heard in a glissando and a glide of no ticks.
 */
#include "modulators/Glide.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using tulvo::Glide;

namespace
{
int ticksToArrive (Glide& g, int mode, int limit = 100000)
{
    int ticks = 0;
    // The limit turns a glide that never arrives into a failed count instead of an endless loop.
    while (g.step != 0.0f && ticks < limit)
    {
        g.tick (mode);
        ++ticks;
    }
    return ticks;
}
} // namespace

TEST (Glide, EachModeArrivesAndStops)
{
    struct Case
    {
        int mode;
        float from, to;
        int ticks;
        int expectedTicks;  // -1: only check that it arrives
    };
    const Case cases[] = {
        { Glide::linear, 60.0f, 72.0f, 100, 100 },
        { Glide::linear, 72.0f, 60.0f, 100, 100 },
        { Glide::linearOctave, 60.0f, 72.0f, 100, 50 },  // an octave takes half the glide time
        { Glide::linearOctave, 72.0f, 60.0f, 100, 50 },
        { Glide::glissando, 60.0f, 64.0f, 40, 40 },
        // Thousands of float steps add up short of the target.
        { Glide::linear, 60.0f, 72.0f, 5612, 5612 },
        { Glide::linear, 72.0f, 48.0f, 29987, 29987 },
        { Glide::glissando, 36.0f, 96.0f, 14999, 14999 },
        { Glide::exponential99, 60.0f, 72.0f, 100, -1 },
        { Glide::exponentialCent, 60.0f, 72.0f, 100, -1 },
        { Glide::exponentialCent, 60.0f, 60.01f, 100, -1 },
    };

    for (const auto& c : cases)
    {
        Glide g;
        g.jumpTo (c.from);
        g.start (c.to, c.ticks);
        const int ticks = ticksToArrive (g, c.mode);
        // One tick of slack matters to the octave-timed mode alone, since the linear and glissando
        // rows are held to the exact count below.
        if (c.expectedTicks >= 0)
            EXPECT_NEAR (ticks, c.expectedTicks, 1) << c.mode << " " << c.from << "->" << c.to;
        if (c.mode == Glide::linear || c.mode == Glide::glissando)
            EXPECT_EQ (ticks, c.ticks) << "a linear glide takes its ticks exactly";
        EXPECT_LT (ticks, 100000);
        EXPECT_EQ (g.current, c.to);
        EXPECT_EQ (g.step, 0.0f);
    }
}

// Long glides at high rates take thousands of ticks, where a step of the
// approach rounds to nothing in single precision long before the target.
TEST (Glide, ExponentialGlidesOfEveryLengthEndExactlyOnTheirTarget)
{
    const std::pair<float, float> intervals[] = { { 60.0f, 72.0f }, { 72.0f, 60.0f }, { 36.0f, 96.0f },
                                                  { 100.0f, 99.0f }, { 60.0f, 60.3f }, { 127.0f, 0.0f } };
    for (int mode : { Glide::exponential99, Glide::exponentialCent })
        for (int glideTicks : { 3, 100, 1000, 4689, 15000, 37500, 200000 })
            for (const auto& [from, to] : intervals)
            {
                Glide g;
                g.jumpTo (from);
                g.start (to, glideTicks);
                // An approach by a constant factor has no natural end, so the bound grows with the
                // glide time: 1000 ticks may take up to 20100.
                const int limit = 20 * glideTicks + 100;
                const int ticks = ticksToArrive (g, mode, limit);
                EXPECT_LT (ticks, limit) << mode << " " << glideTicks << " " << from << "->" << to;
                EXPECT_EQ (g.current, to) << mode << " " << glideTicks << " " << from << "->" << to;
                EXPECT_EQ (g.step, 0.0f);
            }
}

TEST (Glide, ExponentialModesLeaveTheirShareAfterTheGlideTime)
{
    Glide g;
    g.jumpTo (60.0f);
    g.start (72.0f, 200);
    for (int t = 0; t < 200; ++t)
        g.tick (Glide::exponential99);
    // The distance is 12 semitones, and the first exponential mode covers 99 % of it in the glide
    // time, leaving 0.12.
    EXPECT_NEAR (72.0f - g.current, 0.12f, 0.002f);  // 1 % of the distance

    Glide cent;
    cent.jumpTo (60.0f);
    cent.start (72.0f, 200);
    for (int t = 0; t < 200; ++t)
        cent.tick (Glide::exponentialCent);
    // This mode leaves a fixed 0.01 semitone instead of a share of the distance.
    EXPECT_NEAR (72.0f - cent.current, 0.01f, 0.001f);  // one cent

    Glide tiny;
    tiny.jumpTo (60.0f);
    tiny.start (60.01f, 10);
    // The whole distance is one cent here, so leaving one cent would mean not moving at all. The
    // glide takes the 99 % coefficient instead.
    EXPECT_EQ (tiny.coef1c, tiny.coef99);
}

TEST (Glide, GlissandoStepsThroughSemitones)
{
    Glide g;
    g.jumpTo (60.0f);
    // Four semitones in 8 ticks are 0.5 a tick. After the first tick the pitch is 60.5 and already
    // heard as 61, and 61.0 on the second tick is still 61.
    g.start (64.0f, 8);
    std::vector<float> heard;
    for (int t = 0; t < 8; ++t)
    {
        g.tick (Glide::glissando);
        heard.push_back (g.heardPitch (Glide::glissando));
    }
    EXPECT_EQ (heard, (std::vector<float> { 61, 61, 62, 62, 63, 63, 64, 64 }));
}

TEST (Glide, ZeroTicksJumps)
{
    Glide g;
    g.jumpTo (50.0f);
    // With no ticks there is nothing to divide the distance by, so start itself lands on the
    // target and leaves no step behind.
    g.start (62.0f, 0);
    EXPECT_EQ (g.current, 62.0f);
    EXPECT_EQ (g.step, 0.0f);
}
