/*
 * Checks how oscillators are joined: the combine modes on plain buffers, hard sync on oscillator
 * pairs, and both stages inside the bank. Expected values come from scalar code that repeats the
 * arithmetic one lane at a time. In the bank tests the bank is copied before it renders, because
 * rendering advances the phases; the copy then supplies each oscillator alone from the same
 * starting state. Oscillators 1 and 2 meet in the first stage, and its result meets oscillator 3
 * in the second. Leakage is mixed in both directions before each stage's mode is applied.
 */
#include "core/EngineRandom.h"
#include "modulators/Follower.h"
#include "oscillators/CombineStage.h"
#include "oscillators/Oscillator.h"

#include "engine/support/LaneBuffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>
#include <xmmintrin.h>

using namespace tulvo;

namespace
{

constexpr int kLanes = 4;

using Buffer = testing_support::LaneBuffer;

//------------------------------------------------------------------------------
// Scalar references.

std::int32_t processorRound (float x)
{
    // Ties go to the even neighbour in the default rounding mode, as in the processor's own
    // conversion: 16383.5 becomes 16384. A double holds each float and both int limits exactly.
    const double r = std::nearbyint ((double) x);
    // The test is written as a negation so that NaN, which fails both comparisons, lands here as
    // well. The SSE conversion also gives the lowest int for whatever does not fit.
    if (! (r >= -2147483648.0 && r <= 2147483647.0))
        return std::numeric_limits<std::int32_t>::min();
    return (std::int32_t) r;
}

// The factor is 1 / 32767, the inverse of the scale in bits().
float fromBits (std::int32_t i) { return (float) i * 3.0518509e-5f; }
float fromPhase (std::int32_t i) { return (float) i * 4.656612873e-10f; }
std::int32_t bits (float x) { return processorRound (x * 32767.0f); }
// Full scale is 2^31, one more than an int32 holds. An input of 1.0 therefore becomes the lowest
// int and reads back as -1.0.
std::int32_t image (float x) { return processorRound (x * 2147483648.0f); }

float reference (int mode, float a, float b)
{
    switch (mode)
    {
        // Numbers that share a line differ in name but must give the same sound here, so both are
        // held to one formula.
        case 1: case 7: return a - b;
        case 2: case 8: return a * b;
        case 3: case 9: return fromBits (bits (a) & bits (b));
        case 4: case 10: return fromBits (bits (a) | bits (b));
        case 5: case 11: return fromBits (bits (a) ^ bits (b));
        case 6: case 12: return a + b;
        case 14:
        {
            const float m = b / 4.0f, c0 = a / 4.0f;
            // Each input takes 1 % of the other before the curve. The clamp at 3 is where the
            // fraction below reaches exactly 1: 3 x 36 / 108. Further out it would grow past 1.
            const float c = std::clamp (c0 + 0.01f * m, -3.0f, 3.0f);
            const float t = c * (27.0f + c * c) / (27.0f + 9.0f * c * c);
            return 16.0f * (t * (m + 0.01f * c0) + 0.01f * (m + c0));
        }
        case 15: case 16: return (std::sqrt (a * a + b * b) - 0.75f) * 1.41421f;
        case 17: case 20: return fromBits (bits (a) & bits (std::fabs (b)));
        case 18: case 21: return fromBits (bits (a) | bits (std::fabs (b)));
        case 19: case 22: return fromBits (bits (a) ^ bits (std::fabs (b)));
        case 25: case 26:
            // The sum is made in unsigned arithmetic, which wraps at 2^32, where signed overflow
            // would be undefined. The wrap is the wanted result: 1.25 of full scale comes back as
            // -0.75.
            return fromPhase ((std::int32_t) ((std::uint32_t) image (a) + (std::uint32_t) image (b)));
        case 27: case 28:
        {
            const auto x = (std::uint32_t) image (a);
            // The mask keeps the count within 0 to 31 and turns a right rotation into a left one:
            // b = -0.0625 gives -1, and -1 & 31 is 31, the same as one place to the right.
            const unsigned r = (unsigned) processorRound (b * 16.0f) & 31u;
            // A count of 0 is handled apart because shifting a 32-bit value by 32 is undefined.
            const std::uint32_t rotated = r == 0 ? x : (x << r) | (x >> (32u - r));
            return fromPhase ((std::int32_t) rotated);
        }
        default: return a;  // 0 off, 13 sync, 23 and 24 phase modulation
    }
}

// Indexed by mode number in the failure messages, so the order must follow the modes and a new
// mode needs an entry here.
const char* const kModeNames[] = { "off",      "sub",       "mul",        "and",        "or",         "xor",
                                   "add",      "dt sub",    "dt mul",     "dt and",     "dt or",      "dt xor",
                                   "dt add",   "sync",      "ringmod",    "pythag.",    "dt pythag.", "abs and",
                                   "abs or",   "abs xor",   "dt abs and", "dt abs or",  "dt abs xor", "broken pm",
                                   "pm",       "mod add",   "dt mod add", "rotate",     "dt rotate" };

// Operand pairs: ordinary values, full scale, both signs of zero, values
// whose images overflow, rotations by whole and fractional counts.
const float kPairs[][2] = {
    { 0.3f, -0.7f },   { 1.0f, 1.0f },     { -1.0f, 0.5f },     { 0.999f, -0.25f }, { 0.0f, 0.0f },
    { -0.0f, 0.0f },   { 2.5f, -3.0f },    { -0.1234f, 0.9876f }, { 8.0f, -8.0f },  { 0.5f, 1.0f },
    { 0.75f, -0.0625f }, { -0.6f, 0.03125f }, { 0.25f, 0.0f },  { -1.03f, 0.2f },   { 12.0f, 13.0f },
    { 0.123456f, -2.0f },
};

TEST (CombineModes, EveryModeMatchesTheScalarReferenceLaneByLane)
{
    constexpr int kPairCount = (int) (sizeof (kPairs) / sizeof (kPairs[0]));
    // Every pair sits in every lane, next to other pairs in the other lanes.
    const int frames = kPairCount;
    for (int mode = 0; mode < combine::modeCount; ++mode)
    {
        Buffer a (frames), b (frames);
        for (int n = 0; n < frames; ++n)
            for (int k = 0; k < kLanes; ++k)
            {
                // The lanes lie five pairs apart, so frame 0 holds pairs 0, 5, 10 and 15. Over 16
                // frames each lane meets each pair, and a result taken from a neighbouring lane
                // shows up.
                a.at (n, k) = kPairs[(n + 5 * k) % kPairCount][0];
                b.at (n, k) = kPairs[(n + 5 * k) % kPairCount][1];
            }
        combineByMode (mode, a.data(), b.data(), frames);
        for (int n = 0; n < frames; ++n)
            for (int k = 0; k < kLanes; ++k)
            {
                const float* p = kPairs[(n + 5 * k) % kPairCount];
                const float expected = reference (mode, p[0], p[1]);
                // A tolerance of 0 asks for the exact float. The ring modulator alone gets some
                // room, 1e-6 and in proportion for results above 1, as its long formula may round
                // differently when its steps are grouped another way.
                const float tolerance = mode == combine::ringmod ? 1e-6f * std::max (1.0f, std::fabs (expected)) : 0.0f;
                EXPECT_NEAR (a.at (n, k), expected, tolerance)
                    << kModeNames[mode] << " A " << p[0] << " B " << p[1] << " lane " << k;
            }
    }
}

TEST (CombineModes, KnownResults)
{
    struct Case
    {
        int mode;
        float a, b, expected;
    };
    // For the second row, 0.5 x 32767 = 16383.5 rounds to 16384, so the result is slightly above
    // 0.5. The last two rows lie on either side of the valid modes and must leave A as it is.
    const Case cases[] = {
        { combine::bitAnd, 1.0f, 1.0f, 1.0f },
        { combine::bitAnd, 0.5f, -0.5f, fromBits (16384 & -16384) },
        { combine::absXor, 0.3f, 0.0f, (float) 9830 * 3.0518509e-5f },  // A rounded to 1/32767 steps
        { combine::pythag, 0.6f, 0.8f, 0.25f * 1.41421f },
        { combine::rotate, 0.5f, 0.0f, 0.5f },                           // B = 0: A quantised to 2^-31
        { combine::rotate, 0.5f, 1.0f, fromPhase (0x00004000) },         // 2^30 rotated left by 16
        { combine::rotate, 0.5f, -0.0625f, 0.25f },                      // right by 1
        { combine::modAdd, 0.75f, 0.5f, -0.75f },                        // wraps round the cycle
        { combine::ringmod, 0.0f, 0.0f, 0.0f },
        { combine::sync, 0.4f, 0.9f, 0.4f },
        { combine::pm, 0.4f, 0.9f, 0.4f },
        { 29, 0.4f, 0.9f, 0.4f },
        { -1, 0.4f, 0.9f, 0.4f },
    };
    for (const Case& c : cases)
    {
        Buffer a (1), b (1);
        for (int k = 0; k < kLanes; ++k)
        {
            a.at (0, k) = c.a;
            b.at (0, k) = c.b;
        }
        combineByMode (c.mode, a.data(), b.data(), 1);
        for (int k = 0; k < kLanes; ++k)
            EXPECT_NEAR (a.at (0, k), c.expected, 1e-6f) << "mode " << c.mode << " A " << c.a << " B " << c.b;
    }
}

TEST (CombineModes, NonFiniteOperandsGiveFiniteBitResults)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // These modes pass both operands through integers, so the result is finite whatever goes in.
    // Subtracting, multiplying or adding floats would carry an infinity or NaN through, which is
    // why those modes are not listed.
    for (int mode : { 3, 4, 5, 17, 18, 19, 25, 27 })
        for (float x : { inf, -inf, nan, 1e30f })
        {
            Buffer a (1), b (1);
            for (int k = 0; k < kLanes; ++k)
            {
                // Lanes 0 and 1 put the odd value in A, lanes 2 and 3 in B, so one call covers
                // both operands.
                a.at (0, k) = k < 2 ? x : 0.5f;
                b.at (0, k) = k < 2 ? 0.5f : x;
            }
            combineByMode (mode, a.data(), b.data(), 1);
            for (int k = 0; k < kLanes; ++k)
                EXPECT_TRUE (std::isfinite (a.at (0, k))) << kModeNames[mode] << " " << x;
        }
}

TEST (CombineStageHelpers, LeakageFactorAndCrossFeed)
{
    const struct
    {
        int leakage;
        float factor;
    } cases[] = { { 0, 0.0f }, { 50, 0.25f }, { 100, 1.0f }, { -5, 0.0f }, { 400, 1.0f }, { 10, 0.01f } };
    for (const auto& c : cases)
        EXPECT_NEAR (leakageFactor (c.leakage), c.factor, 1e-7f) << c.leakage;

    Buffer a (1), b (1);
    for (int k = 0; k < kLanes; ++k)
    {
        a.at (0, k) = 0.5f + (float) k;
        b.at (0, k) = -0.25f;
    }
    applyLeakage (a.data(), b.data(), 1, 0.25f);
    for (int k = 0; k < kLanes; ++k)
    {
        EXPECT_FLOAT_EQ (a.at (0, k), 0.5f + (float) k - 0.0625f);
        // B must take the old A, not the one just changed. In lane 0 that gives -0.25 + 0.25 x 0.5
        // = -0.125, where the new A of 0.4375 would give -0.140625.
        EXPECT_FLOAT_EQ (b.at (0, k), -0.25f + 0.25f * (0.5f + (float) k));
    }
}

//------------------------------------------------------------------------------
// Hard sync.

struct SyncCase
{
    const char* name;
    // A full cycle is 2^32, so an increment of 429496729 repeats about every 10 frames. The steps
    // are added to the increments after each frame and make the pitch glide.
    std::int32_t masterIncrement, slaveIncrement;
    std::int32_t masterStep, slaveStep;
    std::uint32_t masterPhase, slavePhase;
};

const SyncCase kSyncCases[] = {
    { "slave faster", 429496729, 613566756, 0, 0, 0, 0 },
    { "slave slower", 429496729, 100000000, 0, 0, 0x12345678u, 0x80000000u },
    { "gliding", 300000000, 700000000, 100000, -200000, 0xF0000000u, 0 },
    { "master still", 0, 500000000, 0, 0, 0, 0 },
};

TEST (CombineSync, SyncPhasesRestartsTheSlaveAtTheMastersWrap)
{
    for (const SyncCase& c : kSyncCases)
    {
        auto master = std::make_unique<Oscillator>();
        auto slave = std::make_unique<Oscillator>();
        for (int k = 0; k < kLanes; ++k)
        {
            // Each lane a little apart, so lanes cannot borrow from each other.
            master->phase[k] = c.masterPhase + 77777u * (std::uint32_t) k;
            master->increment[k] = c.masterIncrement + 1000 * k;
            master->incrementStep[k] = c.masterStep;
            slave->phase[k] = c.slavePhase;
            slave->increment[k] = c.slaveIncrement - 3000 * k;
            slave->incrementStep[k] = c.slaveStep;
        }
        // syncPhases advances both oscillators, so the scalar run below needs these copies of the
        // starting state.
        Oscillator m0 = *master, s0 = *slave;
        constexpr int frames = 200;
        std::vector<std::uint32_t> storage (frames * kLanes + 4);
        // Rounds the address up to the next multiple of 16. The four extra words in the vector
        // make room for the shift.
        auto* phases = reinterpret_cast<std::uint32_t*> ((reinterpret_cast<std::uintptr_t> (storage.data()) + 15) & ~std::uintptr_t (15));
        syncPhases (*master, *slave, phases, frames);

        for (int k = 0; k < kLanes; ++k)
        {
            std::uint32_t m = m0.phase[k], s = s0.phase[k];
            std::uint32_t mi = (std::uint32_t) m0.increment[k], si = (std::uint32_t) s0.increment[k];
            int resets = 0;
            for (int n = 0; n < frames; ++n)
            {
                // A frame gives out the slave's phase before advancing it, so a reset is first
                // seen in the following frame.
                ASSERT_EQ (phases[kLanes * n + k], s) << c.name << " frame " << n << " lane " << k;
                const std::uint32_t before = m;
                m += mi;
                s += si;
                mi += (std::uint32_t) c.masterStep;
                si += (std::uint32_t) c.slaveStep;
                // Compared as signed numbers, the phase rises until it passes 2^31 and then drops,
                // so the wrap lies there and not at 0. A master that starts at phase 0 first
                // resets the slave after half a cycle. An unchanged phase has not risen either and
                // counts as a wrap.
                if (! ((std::int32_t) m > (std::int32_t) before))
                {
                    s = 0;
                    ++resets;
                }
            }
            EXPECT_EQ (master->phase[k], m) << c.name;
            EXPECT_EQ (slave->phase[k], s) << c.name;
            EXPECT_EQ ((std::uint32_t) master->increment[k], mi) << c.name;
            // At this increment 200 frames advance by at least 2 x 10^10, more than four cycles,
            // so a wrap is certain. The slower master would not get there.
            if (c.masterIncrement >= 100000000)
            {
                EXPECT_GT (resets, 0) << c.name;
            }
            // True only for lane 0 of the still master, as the other lanes add 1000 x k.
            if (c.masterIncrement + 1000 * k == 0)
            {
                EXPECT_EQ (resets, frames) << c.name;
            }  // a master at rest holds the slave at 0
        }
    }
}

TEST (CombineSync, OversampledSawMatchesFourSubSteps)
{
    for (const SyncCase& c : kSyncCases)
    {
        auto master = std::make_unique<Oscillator>();
        auto slave = std::make_unique<Oscillator>();
        for (int k = 0; k < kLanes; ++k)
        {
            master->phase[k] = c.masterPhase + 12345u * (std::uint32_t) k;
            master->increment[k] = c.masterIncrement + 5000 * k;
            master->incrementStep[k] = c.masterStep;
            slave->phase[k] = c.slavePhase;
            slave->increment[k] = c.slaveIncrement;
            slave->incrementStep[k] = c.slaveStep;
        }
        Oscillator m0 = *master, s0 = *slave;
        constexpr int frames = 150;
        Buffer out (frames);
        syncSawOversampled (*master, *slave, out.data(), frames);
        for (int k = 0; k < kLanes; ++k)
        {
            std::uint32_t m = m0.phase[k], s = s0.phase[k];
            // The quarter steps are taken once from the starting increments and kept for the whole
            // block. A glide inside the block therefore does not change the sound, but it still
            // has to show in the increment at the end.
            const std::uint32_t q1 = (std::uint32_t) (m0.increment[k] >> 2), q2 = (std::uint32_t) (s0.increment[k] >> 2);
            for (int n = 0; n < frames; ++n)
            {
                float sum = 0.0f;
                for (int sub = 0; sub < 4; ++sub)
                {
                    sum += (float) (std::int32_t) s;
                    const std::uint32_t before = m;
                    m += q1;
                    s += q2;
                    // The wrap is tested at each quarter step, so the slave can restart inside a
                    // frame and the average softens the jump.
                    if (! ((std::int32_t) m > (std::int32_t) before))
                        s = 0;
                }
                // The factor is 2^-33: 2^-31 turns a phase into -1 to 1, and a further quarter
                // averages the four samples.
                ASSERT_EQ (out.at (n, k), sum * 1.1641532e-10f) << c.name << " frame " << n;
                ASSERT_LE (std::fabs (out.at (n, k)), 1.0f);
            }
            EXPECT_EQ (slave->phase[k], s);
            // The increment moves on by the full number of steps: in the gliding case, 150 x
            // 100000 = 15000000 more than at the start.
            EXPECT_EQ (master->increment[k], (std::int32_t) ((std::uint32_t) m0.increment[k] + frames * (std::uint32_t) c.masterStep));
        }
    }
}

//------------------------------------------------------------------------------
// The stages inside the bank.

struct Rig
{
    // Holds a bank with the settings to render it. Start has to run before the bank is copied or
    // rendered, because it gives each lane its phases, frequencies and levels.
    OscillatorBank bank {};
    EngineRandom random { 3 };
    OscillatorSettings settings {};

    // Lane k: oscillator i at frequencies[i] x (1 + k / 10).
    void start (const float (&frequencies)[3], float level2 = 1.0f, float level3 = 1.0f)
    {
        for (int k = 0; k < kLanes; ++k)
        {
            bank.startLane (k, 0.0f, random);
            for (int i = 0; i < 3; ++i)
            {
                const float x = frequencies[i] * (1.0f + 0.1f * (float) k);
                bank.oscillators[i].setFrequency (k, x);
                bank.oscillators[i].rampFrequency (k, x);
            }
            bank.primeHistory (k);
            bank.level2.set (k, level2);
            bank.level3.set (k, level3);
        }
    }
};

void renderAlone (Oscillator& o, Buffer& out, int waveform, int number, const OscillatorSettings& s,
                  const float* modulator = nullptr, int mode = 0)
{
    // The mask 0xF runs all four lanes. The oscillator number counts from 1, while the arrays in
    // the bank and settings count from 0. A modulator and mode are passed only for the
    // phase-modulation check.
    o.render (out.data(), out.frames(), waveform, mode, modulator, 0xF, s, number);
}

const float kFrequencies[3] = { 0.003f, 0.0071f, 0.0119f };

TEST (CombineBank, FirstStageModesAndLeakageAgainstSeparateOscillators)
{
    struct Case
    {
        int combine, leakage;
        float level2;
    };
    // The rows mix modes with and without leakage and change the level of oscillator 2. With mode
    // 19 and level 0, B is 0 and A still comes out rounded to steps of 1/32767.
    const Case cases[] = {
        { 0, 0, 1.0f }, { 0, 100, 1.0f }, { 0, 50, 1.0f }, { 1, 0, 0.5f },  { 2, 0, 1.0f },  { 3, 0, 1.0f },
        { 6, 100, 0.7f }, { 14, 30, 1.0f }, { 15, 0, 1.0f }, { 19, 0, 0.0f }, { 25, 10, 1.0f }, { 27, 0, 0.3f },
    };
    constexpr int frames = 64;
    for (const Case& c : cases)
    {
        auto rig = std::make_unique<Rig>();
        rig->start (kFrequencies, c.level2);
        rig->settings.waveform[0] = Oscillator::sawtooth;
        rig->settings.waveform[1] = Oscillator::triangle;
        rig->settings.combine = c.combine;
        rig->settings.leakage = c.leakage;

        // Taken before the render, so the oscillators rendered alone start from the same phases as
        // those in the bank.
        auto copy = std::make_unique<OscillatorBank> (rig->bank);
        Buffer a (frames), b (frames), out (frames);
        renderAlone (copy->oscillators[0], a, Oscillator::sawtooth, 1, rig->settings);
        renderAlone (copy->oscillators[1], b, Oscillator::triangle, 2, rig->settings);

        // Work memory for the bank, aligned for four-lane access and static to keep it off the
        // stack.
        alignas (16) static float scratch[OscillatorBank::kScratchFrames * kLanes];
        rig->bank.render (out.data(), frames, 0xF, rig->settings, nullptr, scratch);

        const float l = (float) c.leakage * 0.01f * (float) c.leakage * 0.01f;
        for (int n = 0; n < frames; ++n)
            for (int k = 0; k < kLanes; ++k)
            {
                // The level is applied to oscillator 2 before the leakage, so what leaks into
                // oscillator 1 is scaled too.
                const float a0 = a.at (n, k), b0 = b.at (n, k) * c.level2;
                // Both sides leak before the mode sees them. With leakage 100, mode 6 and level
                // 0.7, the result is (a + 0.7b) + (0.7b + a) = 2a + 1.4b.
                const float expected = reference (c.combine, a0 + l * b0, b0 + l * a0);
                ASSERT_NEAR (out.at (n, k), expected, 1e-5f) << "combine " << c.combine << " leakage " << c.leakage;
            }
        // Without a mode or leakage oscillator 2 is not computed.
    }
}

TEST (CombineBank, OscillatorTwoAndThreeStayStillWhenNothingHearsThem)
{
    auto rig = std::make_unique<Rig>();
    rig->start (kFrequencies);
    const std::uint32_t before2 = rig->bank.oscillators[1].phase[2], before3 = rig->bank.oscillators[2].phase[2];
    Buffer out (64);
    rig->bank.render (out.data(), 64, 0xF, rig->settings, nullptr);
    // An unchanged phase shows that the oscillator was skipped and not merely mixed in at zero. It
    // will go on from this phase once something needs it.
    EXPECT_EQ (rig->bank.oscillators[1].phase[2], before2);
    EXPECT_EQ (rig->bank.oscillators[2].phase[2], before3);
}

TEST (CombineBank, SecondStageJoinsOscillatorThree)
{
    struct Case
    {
        int combine2, leakage;
        bool follower;
    };
    // Combine 2 off with the follower given: oscillator 3 is computed for a
    // matrix slot, so it leaks into the sound as with any other mode.
    const Case cases[] = { { 6, 0, false }, { 1, 50, false }, { 5, 0, true },   { 13, 100, false },
                           { 0, 100, true }, { 0, 50, true },   { 6, 50, true } };
    constexpr int frames = 64;
    for (const Case& c : cases)
    {
        auto rig = std::make_unique<Rig>();
        rig->start (kFrequencies, 1.0f, 0.6f);
        rig->settings.waveform[2] = Oscillator::sine;
        rig->settings.combine2 = c.combine2;
        rig->settings.leakage = c.leakage;
        Follower follower {};
        for (int k = 0; k < kLanes; ++k)
            follower.start (k, 176400.0f);

        auto copy = std::make_unique<OscillatorBank> (rig->bank);
        Buffer a (frames), b (frames), out (frames);
        // First stage with Combine off: oscillator 1, plus oscillator 2 leaking.
        OscillatorSettings firstOnly = rig->settings;
        // With the second mode off and no follower, nothing needs oscillator 3, so this render
        // gives the first stage alone.
        firstOnly.combine2 = 0;
        copy->render (a.data(), frames, 0xF, firstOnly, nullptr);
        // Oscillator 3 of the copy still stands at its starting phase, since the render above left
        // it out. That is why it can be rendered on its own afterwards.
        renderAlone (copy->oscillators[2], b, Oscillator::sine, 3, rig->settings);

        rig->bank.render (out.data(), frames, 0xF, rig->settings, c.follower ? &follower : nullptr);
        const float l = (float) c.leakage * 0.01f * (float) c.leakage * 0.01f;
        Buffer leakedThree (frames);
        for (int n = 0; n < frames; ++n)
            for (int k = 0; k < kLanes; ++k)
            {
                const float a0 = a.at (n, k), b0 = b.at (n, k) * 0.6f;
                // Kept as the follower's expected input: oscillator 3 after its level of 0.6 and
                // with the first stage leaked in, but before the mode joins the two.
                leakedThree.at (n, k) = b0 + l * a0;
                // With combine 2 at 0 the reference returns its first operand, so the leak from
                // oscillator 3 remains audible although no mode joins it.
                ASSERT_NEAR (out.at (n, k), reference (c.combine2, a0 + l * b0, b0 + l * a0), 1e-5f)
                    << "combine 2 " << c.combine2 << " leakage " << c.leakage;
            }
        if (c.follower)
        {
            // The follower reads oscillator 3 as it leaves the leakage.
            Follower expected {};
            for (int k = 0; k < kLanes; ++k)
                expected.start (k, 176400.0f);
            expected.process (leakedThree.data(), frames);
            for (int k = 0; k < kLanes; ++k)
            {
                // A follower that was never fed would stay at 0. This check makes sure that the
                // comparisons below are made on a signal.
                EXPECT_NE (follower.absValue[k], 0.0f);
                EXPECT_NEAR (follower.value[k], expected.value[k], 1e-5f) << "combine 2 " << c.combine2 << " lane " << k;
                EXPECT_NEAR (follower.absValue[k], expected.absValue[k], 1e-5f) << "combine 2 " << c.combine2;
            }
        }
    }
}

TEST (CombineBank, PhaseModulationInTheSecondStageMakesOscillatorThreeTheResult)
{
    constexpr int frames = 64;
    for (int mode : { (int) combine::pm, (int) combine::brokenPm })
    {
        auto rig = std::make_unique<Rig>();
        // The level of oscillator 3 is 0.5 so that the test can tell where it is applied.
        rig->start (kFrequencies, 1.0f, 0.5f);
        rig->settings.waveform[2] = Oscillator::sine;
        rig->settings.combine2 = mode;

        auto copy = std::make_unique<OscillatorBank> (rig->bank);
        Buffer a (frames), expected (frames), out (frames);
        OscillatorSettings firstOnly = rig->settings;
        firstOnly.combine2 = 0;
        copy->render (a.data(), frames, 0xF, firstOnly, nullptr);
        // In these modes the level of oscillator 3 scales the modulator, here the first stage's
        // output, and not the sound of oscillator 3. It sets the depth of the modulation.
        for (int n = 0; n < frames; ++n)
            for (int k = 0; k < kLanes; ++k)
                a.at (n, k) *= 0.5f;
        renderAlone (copy->oscillators[2], expected, Oscillator::sine, 3, rig->settings, a.data(), mode);

        rig->bank.render (out.data(), frames, 0xF, rig->settings, nullptr);
        // Both paths do the same steps on the same numbers, so the results must match to the last
        // bit.
        for (int n = 0; n < frames; ++n)
            for (int k = 0; k < kLanes; ++k)
                ASSERT_EQ (out.at (n, k), expected.at (n, k)) << kModeNames[mode] << " frame " << n;
    }
}

TEST (CombineBank, SyncModeSoundsOscillatorTwoInOscillatorOnesShape)
{
    struct Case
    {
        int waveform1;
        int shape;  // what the synced oscillator 2 sounds as
    };
    // Parabola, triangle and sine can be worked out from the phase alone and are kept. Square and
    // noise fall back to a sine.
    const Case cases[] = { { Oscillator::parabola, Oscillator::parabola }, { Oscillator::triangle, Oscillator::triangle },
                           { Oscillator::sine, Oscillator::sine },         { Oscillator::square, Oscillator::sine },
                           { Oscillator::noise, Oscillator::sine } };
    constexpr int frames = 300;
    for (const Case& c : cases)
    {
        auto rig = std::make_unique<Rig>();
        rig->start (kFrequencies, 0.0f);  // oscillator 2's level plays no part
        rig->settings.waveform[0] = c.waveform1;
        // Noise is chosen for oscillator 2 to show that its own waveform is ignored in sync mode.
        // The leakage of 100 below must not be heard either.
        rig->settings.waveform[1] = Oscillator::noise;
        rig->settings.combine = combine::sync;
        rig->settings.leakage = 100;

        auto copy = std::make_unique<OscillatorBank> (rig->bank);
        Buffer expected (frames), out (frames);
        // The output buffer first holds the raw 32-bit phases. The next call turns them into
        // samples in the same memory, so the order of the two calls matters.
        syncPhases (copy->oscillators[0], copy->oscillators[1], reinterpret_cast<std::uint32_t*> (expected.data()), frames);
        shapeStatelessWave (expected.data(), frames, c.shape);

        rig->bank.render (out.data(), frames, 0xF, rig->settings, nullptr);
        for (int n = 0; n < frames; ++n)
            for (int k = 0; k < kLanes; ++k)
                ASSERT_EQ (out.at (n, k), expected.at (n, k)) << "waveform 1 = " << c.waveform1 << " frame " << n;
    }
}

TEST (CombineBank, SyncedSawRepeatsWithOscillatorOnesPeriod)
{
    for (int waveform1 : { (int) Oscillator::sawtooth, (int) Oscillator::sine })
    {
        auto rig = std::make_unique<Rig>();
        rig->start (kFrequencies);
        constexpr int period = 64;  // 2^32 / 64: a whole number of frames and of quarter steps
        for (int k = 0; k < kLanes; ++k)
        {
            Oscillator& one = rig->bank.oscillators[0];
            Oscillator& two = rig->bank.oscillators[1];
            one.phase[k] = 0;
            // 67108864 is 2^26, and its quarter, 2^24, is whole as well. Oscillator 1 thus wraps
            // at exactly the same point in each period, with or without the quarter steps of the
            // sawtooth.
            one.increment[k] = 67108864;
            one.incrementStep[k] = 0;
            // Oscillator 1 is the same in all lanes and oscillator 2 is not. A mere copy of
            // oscillator 1 would sound alike in neighbouring lanes, which the last check rules
            // out.
            two.increment[k] = 150000000 + 40000000 * k;  // not a multiple of the period
            two.incrementStep[k] = 0;
        }
        rig->settings.waveform[0] = waveform1;
        rig->settings.combine = combine::sync;
        constexpr int frames = 6 * period;
        Buffer out (frames);
        rig->bank.render (out.data(), frames, 0xF, rig->settings, nullptr);
        // The comparison starts after one period because oscillator 2 begins at whatever phase
        // start gave it. Oscillator 1 first wraps at frame 32, and from then on each restart
        // repeats the same stretch.
        for (int n = period; n + period < frames; ++n)
            for (int k = 0; k < kLanes; ++k)
                ASSERT_EQ (out.at (n, k), out.at (n + period, k)) << waveform1 << " frame " << n << " lane " << k;
        // And it is oscillator 2's own tone in between, not a copy of osc 1.
        for (int k = 0; k < kLanes; ++k)
            EXPECT_NE (out.at (period + 20, k), out.at (period + 20, (k + 1) % kLanes));
    }
}

TEST (CombineBank, PoolScratchAndStackFallbackGiveTheSameSound)
{
    // Covers the mode off, a bit mode, sync, the ring modulator, phase modulation and rotation,
    // which differ in how the two oscillators are computed.
    for (int mode : { 0, 3, 13, 14, 24, 27 })
    {
        auto one = std::make_unique<Rig>();
        one->start (kFrequencies, 0.8f, 0.4f);
        one->settings.combine = mode;
        one->settings.combine2 = 6;
        one->settings.leakage = 40;
        one->settings.waveform[1] = Oscillator::square;
        auto two = std::make_unique<Rig>();
        // Copying the whole bank gives both runs the same phases, levels and histories, so the
        // work memory is the one difference left.
        two->bank = one->bank;
        two->settings = one->settings;

        constexpr int frames = 256;
        Buffer a (frames), b (frames);
        alignas (16) static float scratch[OscillatorBank::kScratchFrames * kLanes];
        one->bank.render (a.data(), frames, 0xF, one->settings, nullptr, scratch);
        // Without the last argument the bank uses its own stack memory. The results must be equal
        // bit for bit.
        two->bank.render (b.data(), frames, 0xF, two->settings, nullptr);
        for (int n = 0; n < frames; ++n)
            for (int k = 0; k < kLanes; ++k)
                ASSERT_EQ (a.at (n, k), b.at (n, k)) << kModeNames[mode] << " frame " << n;
    }
}

TEST (CombineBank, ExtremesStayFiniteAndMaskedLanesSilent)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Oscillator 1 runs close to 0.5, oscillator 2 gets a NaN and oscillator 3 hardly moves. The
    // NaN must be caught before it reaches a phase or a sample.
    const float f[3] = { 0.49999f, nan, 1e-9f };
    for (int mode = 0; mode < combine::modeCount; ++mode)
        for (int waveform = 0; waveform <= 6; ++waveform)
        {
            auto rig = std::make_unique<Rig>();
            rig->start (f, 1.0f, 1.0f);
            for (int k = 0; k < kLanes; ++k)
            {
                rig->bank.oscillators[1].setNoiseColour (k, 1.0f);
                rig->bank.oscillators[2].setNoiseColour (k, 1.0f);
            }
            rig->settings.waveform[0] = waveform;
            // Pairs the waveforms five apart, so 0 meets 5 and 2 meets 0. Oscillator 2 takes each
            // of the seven once without a further loop.
            rig->settings.waveform[1] = (waveform + 5) % 7;
            rig->settings.waveform[2] = 5;
            rig->settings.combine = mode;
            // 7 and 29 share no factor, so each second-stage mode comes up once as the first runs
            // from 0 to 28. This avoids rendering all 841 pairs.
            rig->settings.combine2 = (mode * 7) % 29;
            rig->settings.leakage = 100;
            rig->settings.sevenSaw = waveform == 2;
            // With a follower given, oscillator 3 is computed even when the second mode is 0, so
            // its extreme frequency is tried in that case too.
            Follower follower {};
            Buffer out (256);
            // Mask 0x5 runs lanes 0 and 2. Lanes 1 and 3 must come out as exact zeros, although
            // their oscillators were started with the same extreme frequencies.
            rig->bank.render (out.data(), 256, 0x5, rig->settings, &follower);
            for (int n = 0; n < 256; ++n)
                for (int k = 0; k < kLanes; ++k)
                {
                    ASSERT_TRUE (std::isfinite (out.at (n, k))) << kModeNames[mode] << " waveform " << waveform;
                    if (k == 1 || k == 3)
                    {
                        ASSERT_EQ (out.at (n, k), 0.0f);
                    }
                }
        }
}

} // namespace
