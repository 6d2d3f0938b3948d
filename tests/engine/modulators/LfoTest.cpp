/*
 * Checks the low-frequency oscillators both on their own and inside voices of the test engine.
 * Rates are fractions of a cycle per tick, with one tick for 64 samples, so the tests turn them
 * into hertz or seconds. The engine tests set parameters, play notes and render before they read a
 * voice. The tests on a bare Lfo set its fields first, call start with the rate and clock, and
 * then tick it with the same rate.
 */
#include "engine/support/EngineTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace tulvo;
using testing_support::EngineFixture;

namespace
{
constexpr float kRate = 4.0f * 44100.0f;

using LfoFixture = testing_support::DefaultProgramEngine;

// Ticks per cycle of a rate.
float cycleTicks (float rate) { return rate > 0.0f ? 1.0f / rate : 0.0f; }
} // namespace

TEST (Lfo, FreeRates)
{
    struct Case
    {
        int value;
        float hz;
    };
    // A cycle is a whole number of ticks, so the rates land near, not on, the curve.
    const Case cases[] = { { 0, 0.1f }, { 64, 2.28f }, { 127, 50.1f } };
    for (const auto& c : cases)
    {
        const float ticksPerSecond = kRate / 64.0f;
        EXPECT_NEAR (lfoFreeRate ((float) c.value, kRate) * ticksPerSecond, c.hz, c.hz * 0.01f) << c.value;
    }
    // The rate is 2756.25 ticks a second, and 2756.25 / 50.1 = 55.01 is rounded to a whole cycle
    // of 55 ticks.
    EXPECT_EQ (cycleTicks (lfoFreeRate (127.0f, kRate)), 55.0f);
}

TEST (Lfo, SyncedRatesAt120Bpm)
{
    struct Case
    {
        int mode, value;
        float seconds;  // one cycle
    };
    // At 120 bpm a sixteenth lasts 0.125 s, so four make 0.5 s. A thirty-second triplet lasts
    // 0.0625 x 2/3 = 0.0417 s, and three of them fill 0.125 s.
    const Case cases[] = {
        { 3, 4, 0.5f },           // four sixteenths
        { 3, 1, 0.125f },
        { 6, 4, 0.125f },         // four sixty-fourths
        { 9, 3, 0.125f },         // three thirty-second triplets: one eighth
        { 4, 16, 2.0f },          // legato, sixteen sixteenths
    };
    for (const auto& c : cases)
    {
        LfoFixture f;
        f.set ("VibMode", c.mode);
        f.set ("VibFreq", c.value);
        Voice& v = f.play (60);
        f.render (1);
        const float ticksPerSecond = kRate / 64.0f;
        EXPECT_NEAR (cycleTicks (v.lfoRate (Voice::vibratoLfo)) / ticksPerSecond, c.seconds, c.seconds * 1e-4f)
            << "mode " << c.mode << " value " << c.value;
    }

    LfoFixture stopped;
    stopped.set ("F LFO Mode", 3);
    stopped.set ("F LFO Freq", 0);
    Voice& v = stopped.play (60);
    // A synced value of 0 gives rate 0, so the oscillator stands still. The rate is compared
    // directly because it has no cycle length.
    EXPECT_EQ (v.lfoRate (Voice::filterLfo), 0.0f);
}

TEST (Lfo, PhaseModes)
{
    // Global: notes started apart stand at the same phase. Legato: voices of
    // one phrase share it. Voice: every note restarts.
    struct Case
    {
        int mode, framesApart;
        bool shared;
    };
    // Neither 333 nor 257 is a multiple of 64, so the second note starts between two ticks of the
    // first.
    const Case cases[] = { { 2, 333, true }, { 1, 257, true }, { 0, 333, false } };
    for (const auto& c : cases)
    {
        LfoFixture f;
        f.set ("F LFO Mode", c.mode);
        f.set ("F LFO Freq", 100);
        Voice& first = f.play (60);
        f.render (c.framesApart);
        Voice& second = f.play (64);
        f.render (1);
        const float a = first.lfos[Voice::filterLfo].phase, b = second.lfos[Voice::filterLfo].phase;
        if (c.shared)
            EXPECT_NEAR (a, b, 1e-4f) << "mode " << c.mode;
        else
        {
            EXPECT_GT (std::fabs (a - b), 0.01f);
            // A restarted voice must also be near the start of its cycle, since a mere difference
            // from the first voice could come from any phase.
            EXPECT_LT (b, 0.05f);
        }
    }
}

TEST (Lfo, DelayHoldsAndFadeInGrowsLinearly)
{
    EngineRandom random;
    Lfo held;
    held.shape = 3;  // square: -1 for the first half cycle
    held.delayTicks = 10;
    held.start (0.01f, 0, 0, random);
    for (int t = 0; t < 10; ++t)
    {
        EXPECT_EQ (held.value, -1.0f);
        EXPECT_EQ (held.phase, 0.0f);
        held.tick (0.01f, random);
    }
    // The loop looks before each tick, so it covers the start and the first nine ticks. After this
    // eleventh tick the delay of 10 is over and the phase has moved.
    held.tick (0.01f, random);
    EXPECT_GT (held.phase, 0.0f);

    Lfo fading;
    fading.shape = 3;
    fading.delayTicks = 10;
    fading.fadeIn = true;
    fading.start (0.01f, 0, 0, random);
    for (int t = 1; t <= 10; ++t)
    {
        fading.tick (0.01f, random);
        // The square stays at -1 during the delay, so the value shows the fade alone: tick 3 gives
        // -0.3 and tick 10 the full -1.
        EXPECT_NEAR (fading.value, -(float) t / 10.0f, 1e-6f) << t;
    }
}

TEST (Lfo, ModulationDecayBothEndsMeanNone)
{
    for (int value : { 0, 127 })
    {
        LfoFixture f;
        f.set ("M LFO Decay", value);
        Voice& v = f.play (60);
        f.render (2000);
        EXPECT_EQ (v.lfos[Voice::modLfo].decayLevel, 1.0f) << value;
    }
    LfoFixture f;
    f.set ("M LFO Decay", 1);  // 2 ms
    Voice& v = f.play (60);
    // Even at 176.4 kHz, 2 ms is 353 samples, so the decay is long over after 1000 frames.
    f.render (1000);
    EXPECT_EQ (v.lfos[Voice::modLfo].decayLevel, 0.0f);
}

TEST (Lfo, RandomChangesOnlyAtWraps)
{
    EngineRandom random;
    Lfo l;
    l.shape = 4;
    l.start (0.3f, 0, 0, random);
    float last = l.value;
    int changes = 0;
    for (int t = 0; t < 30; ++t)
    {
        const float before = l.phase;
        l.tick (0.3f, random);
        if (l.value != last)
        {
            ++changes;
            EXPECT_LT (l.phase, before);  // it wrapped
        }
        last = l.value;
    }
    // Thirty ticks of 0.3 cover 9 cycles. One fewer is allowed, as rounding can keep the last wrap
    // from being reached.
    EXPECT_GE (changes, 8);
}

TEST (Lfo, GlobalPhaseStaysExactAfterTheClockWraps)
{
    EngineRandom random;
    // Hours into the run, and again after the clock has wrapped: no negative
    // delay counts, no fade-in factors above 1.
    for (std::uint32_t globalTicks : { 60000000u, 0xffffffffu / 64u, 3u })
    {
        Lfo l;
        l.phaseMode = Lfo::globalPhase;
        l.delayTicks = 100;
        l.fadeIn = true;
        l.shape = 2;
        l.start (1.0f / 55.0f, 0, globalTicks, random);
        EXPECT_GE (l.phase, 0.0f);
        EXPECT_LT (l.phase, 1.0f);
        EXPECT_GE (l.delayCount, 0);
        EXPECT_LE (l.delayCount, 100);
        EXPECT_LE (std::fabs (l.value), 1.0f);
        // The phase counts from the clock less the delay still to run. It is worked out in double
        // because a float near 60000000 can only tell every fourth tick apart.
        const double expected = std::fmod ((double) (globalTicks - (std::uint32_t) l.delayCount) * (double) (1.0f / 55.0f), 1.0);
        EXPECT_NEAR (l.phase, expected, 1e-6);
    }
}

TEST (Lfo, ShapesStayInRange)
{
    EngineRandom random;
    for (int shape = 0; shape <= 12; ++shape)
    {
        Lfo l;
        l.shape = shape;
        l.start (0.013f, 0, 0, random);
        // At 0.013 a tick, 200 ticks run through 2.6 cycles, so the seam of the cycle is crossed
        // twice.
        for (int t = 0; t < 200; ++t)
        {
            l.tick (0.013f, random);
            ASSERT_LE (std::fabs (l.value), 1.0f + 1e-6f) << shape;
        }
    }
}
