/*
 * Checks the envelope from its time and shape functions up to whole runs through attack, decay,
 * sustain, release and idle. For the stage lengths, parameter values become milliseconds through
 * expMap, then tick counts, and one over a tick count is the rate handed to the envelope. A run
 * calls start, then tick, then beginRelease, while the test reads the public state and level or
 * the shaped output. Lengths are compared with a tolerance because the level is a running
 * single-precision sum, but the levels at the stage ends must match exactly.
 */
#include "modulators/Envelope.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

using namespace tulvo;

namespace
{
// A tick covers 64 samples at this rate, which makes 176400 / 64 = 2756.25 ticks a second.
constexpr float kRate = 4.0f * 44100.0f;

int rateTicks (int value, float minimum, float speed = 1.0f)
{
    return millisecondsToTicks (expMap (value, minimum, 15000.0f), kRate, speed);
}

// Ticks an envelope spends in its present state.
int ticksInState (Envelope& e, int limit = 10000000)
{
    // The state is taken on entry, so the tick that leaves it is counted too. The limit ends the
    // loop if a stage never finishes.
    const int state = e.state;
    int ticks = 0;
    while (e.state == state && ticks < limit)
    {
        e.tick();
        ++ticks;
    }
    return ticks;
}
} // namespace

TEST (Envelope, TimeMap)
{
    // Value 0 gives exactly 0 rather than the minimum, because a time of 0 skips its stage. The
    // exponential curve itself runs from the minimum at 1 to the maximum at 127.
    EXPECT_EQ (expMap (0, 2.0f, 15000.0f), 0.0f);
    EXPECT_FLOAT_EQ (expMap (1, 2.0f, 15000.0f), 2.0f);
    EXPECT_NEAR (expMap (127, 2.0f, 15000.0f), 15000.0f, 0.05f);
    EXPECT_NEAR (expMap (127, 2.0f, 5000.0f), 5000.0f, 0.02f);
    EXPECT_EQ (rateTicks (1, 2.0f), 5);  // 2 ms at 176.4 kHz is 5.5 ticks, truncated
}

TEST (Envelope, TickCountsSaturateInsteadOfOverflowing)
{
    // The strongest negative speed modulation on the longest time: 2^5.67 x 15 s.
    EXPECT_GT (millisecondsToTicks (15000.0f, kRate, std::exp2 (5.6666665f)), 0);
    // Converting a NaN or a float beyond the int range is undefined in C++, so such inputs need a
    // fixed result before the cast.
    EXPECT_EQ (millisecondsToTicks (1e30f, kRate), INT_MAX);
    EXPECT_EQ (millisecondsToTicks (std::nanf (""), kRate), 0);
    EXPECT_EQ (millisecondsToTicks (-5.0f, kRate), 0);
}

TEST (Envelope, StageDurations)
{
    struct Case
    {
        int attack, decay, sustain, release;
    };
    const Case cases[] = { { 1, 1, 64, 1 }, { 30, 60, 0, 90 }, { 127, 127, 100, 127 }, { 64, 20, 127, 40 } };

    for (const auto& c : cases)
    {
        Envelope e;
        const int attackTicks = rateTicks (c.attack, 2.0f);
        // Decay and release map from a 50 ms minimum instead of the attack's 2 ms: value 1 gives
        // 137 ticks here but 5 for the attack.
        const int decayTicks = rateTicks (c.decay, 50.0f);
        const int releaseTicks = rateTicks (c.release, 50.0f);
        e.setAttackRate (1.0f / (float) attackTicks);
        e.setDecayRate (1.0f / (float) decayTicks);
        e.setSustainLevel ((float) c.sustain / 127.0f);
        e.setReleaseRate (1.0f / (float) releaseTicks);

        SCOPED_TRACE (testing::Message() << c.attack << "/" << c.decay << "/" << c.sustain << "/" << c.release);
        e.start();
        ASSERT_EQ (e.state, Envelope::attack);
        // Single-precision steps drift by a few ticks over the longest stages.
        const auto near = [] (int ticks, float expected) { return std::fabs ((float) ticks - expected) <= 1.5f + expected * 0.002f; };
        EXPECT_TRUE (near (ticksInState (e), (float) attackTicks));

        // A decay falls the full range in its time, so it lasts (1 - sustain)
        // of it (a tick at least, even to a full sustain).
        const float sustain = (float) c.sustain / 127.0f;
        ASSERT_EQ (e.state, Envelope::decay);
        EXPECT_TRUE (near (ticksInState (e), std::max (1.0f, (1.0f - sustain) * (float) decayTicks)));
        ASSERT_EQ (e.state, Envelope::sustain);
        // Exact equality holds only if the decay sets the level to the sustain value when it ends.
        // A sum of rounded steps would land slightly beside it.
        EXPECT_EQ (e.level, sustain);

        // A release falls from where it starts; from 0 it ends at the next tick.
        e.beginRelease();
        ASSERT_EQ (e.state, Envelope::release);
        EXPECT_TRUE (near (ticksInState (e), std::max (1.0f, sustain * (float) releaseTicks)));
        EXPECT_EQ (e.state, Envelope::idle);
        EXPECT_EQ (e.level, 0.0f);
    }
}

TEST (Envelope, ZeroTimesSkipTheirStages)
{
    Envelope e;
    e.setAttackRate (0.0f);
    e.setDecayRate (0.1f);
    e.setSustainLevel (0.5f);
    e.start();
    EXPECT_EQ (e.state, Envelope::decay);  // attack 0 starts at full level in decay
    EXPECT_EQ (e.level, 1.0f);

    e.setDecayRate (0.0f);  // the running decay ends at once
    EXPECT_EQ (e.state, Envelope::sustain);
    EXPECT_EQ (e.level, 0.5f);

    e.setSustainLevel (0.25f);  // a sustain change during sustain jumps at once
    EXPECT_EQ (e.level, 0.25f);

    e.setReleaseRate (0.0f);
    e.beginRelease();
    EXPECT_EQ (e.state, Envelope::idle);  // release 0 silences at once
    EXPECT_EQ (e.level, 0.0f);

    Envelope noDecay;
    noDecay.setAttackRate (0.0f);
    noDecay.setDecayRate (0.0f);
    noDecay.setSustainLevel (0.75f);
    noDecay.start();
    EXPECT_EQ (noDecay.state, Envelope::sustain);
    EXPECT_EQ (noDecay.level, 0.75f);
}

TEST (Envelope, ShapedOutputIsContinuousAcrossKeyUp)
{
    for (int attackShape = 0; attackShape <= 5; ++attackShape)
        for (int decayShape = 0; decayShape <= 2; ++decayShape)
            for (int releaseShape = 0; releaseShape <= 2; ++releaseShape)
                for (int releaseTick : { 3, 20 })  // during the attack, during the decay
                {
                    const int shapes[3] = { attackShape, decayShape, releaseShape };
                    Envelope e;
                    e.setAttackRate (0.1f);
                    e.setDecayRate (0.05f);
                    e.setSustainLevel (0.3f);
                    e.setReleaseRate (0.02f);
                    e.start();
                    // Three ticks of 0.1 leave the attack at 0.3. Twenty ticks finish the attack
                    // in 10 and then fall 10 x 0.05 to 0.5, still above the sustain of 0.3, so the
                    // decay is running.
                    for (int t = 0; t < releaseTick; ++t)
                        e.tick();

                    const float before = e.output (shapes);
                    e.beginRelease();
                    const float after = e.output (shapes);
                    EXPECT_NEAR (after, before, 1e-5f) << attackShape << decayShape << releaseShape << " at " << releaseTick;

                    // From key-up on, the shaped output may fall or hold but not rise, whatever
                    // shapes the attack and decay had.
                    float previous = after;
                    while (e.state == Envelope::release)
                    {
                        e.tick();
                        const float now = e.output (shapes);
                        ASSERT_TRUE (std::isfinite (now));
                        ASSERT_LE (now, previous + 1e-6f);
                        previous = now;
                    }
                }
}

TEST (Envelope, QuadAttackReleasedHalfWayFallsLinearlyFromAQuarter)
{
    const int shapes[3] = { 1, 0, 0 };
    Envelope e;
    e.setAttackRate (0.1f);
    e.setReleaseRate (0.05f);
    e.start();
    for (int t = 0; t < 5; ++t)
        e.tick();
    e.beginRelease();
    // Five ticks of 0.1 bring the level to 0.5, which the squared attack shape turns into 0.25.
    // The release has to begin at that heard value, not at 0.5.
    EXPECT_NEAR (e.output (shapes), 0.25f, 1e-6f);
    e.tick();
    // One release tick takes the level from 0.5 to 0.45. The linear release scales the starting
    // output by 0.45 / 0.5 = 0.9, giving 0.225.
    EXPECT_NEAR (e.output (shapes), 0.25f * (0.45f / 0.5f), 1e-6f);
}

TEST (Envelope, Shapes)
{
    struct Case
    {
        int shape;
        float x, y;
    };
    // Shape 1 squares, 2 spans four decades (0.75 gives 10^-1), 3 is the square root and 4 the
    // power 3/4 (2^-4 gives 2^-3). Shape 2 stops at 1e-4 and shape 5 just below 1, so neither
    // reaches both 0 and 1.
    const Case cases[] = { { 0, 0.5f, 0.5f }, { 1, 0.5f, 0.25f }, { 2, 1.0f, 1.0f }, { 2, 0.0f, 1e-4f },
                           { 2, 0.75f, 0.1f }, { 3, 0.25f, 0.5f }, { 4, 0.0625f, 0.125f }, { 5, 1.0f, 0.999999f },
                           { 5, 0.0f, 0.0f } };
    for (const auto& c : cases)
        EXPECT_NEAR (envelopeShape (c.x, c.shape), c.y, 1e-5f) << c.shape << " at " << c.x;
}
