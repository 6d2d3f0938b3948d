#include "engine/filters/FilterTestSupport.h"
#include "filters/FilterShapes.h"
#include "filters/VoiceFilter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

using namespace tulvo;
using namespace filter_test;

namespace
{

constexpr std::uint32_t kAllLanes = 0xF;

LaneRamp steadyGain (float gain)
{
    LaneRamp ramp;
    for (int lane = 0; lane < kFrameLanes; ++lane)
        ramp.set (lane, gain);
    return ramp;
}

// The engine keeps its filters inside a zero-filled block; so do these.
std::unique_ptr<VoiceFilter> makeFilter() { return std::make_unique<VoiceFilter>(); }

bool sameBits (const std::vector<float>& a, const std::vector<float>& b)
{
    return a.size() == b.size() && std::memcmp (a.data(), b.data(), a.size() * sizeof (float)) == 0;
}

//------------------------------------------------------------------------------
TEST (VoiceFilter, RunsTheKernelItsTypeAndAltSwitchChoose)
{
    const int frames = 512;
    for (int type = 0; type < kNumFilterTypes; ++type)
        for (bool alt : { false, true })
        {
            auto voiceFilter = makeFilter();
            LadderFilter ladder;
            AlternativeFilter alternative;
            Phaser phaser;
            LaneBuffer viaVoice (frames), direct (frames);
            for (int lane = 0; lane < kFrameLanes; ++lane)
            {
                const float w = 0.02f * (float) (lane + 1), r = 0.2f * (float) lane;
                voiceFilter->tune (lane, w, r, 0);
                ladder.tune (lane, w, r, 0);
                alternative.tune (lane, w, r, 0);
                phaser.tune (lane, w, r, 0);
                viaVoice.setLane (lane, noise (frames, 0.4, (unsigned) lane));
            }
            direct = viaVoice;

            LaneRamp drive = steadyGain (1.0f), makeUp = steadyGain (1.0f);
            voiceFilter->process (viaVoice.ptr(), frames, kAllLanes, type, shapeTanh, alt, drive, makeUp);
            if (isPhaserType (type))
                phaser.process (direct.ptr(), frames, phaserStages (type), shapeTanh, alt);
            else if (alt)
                alternative.process (direct.ptr(), frames, type, shapeTanh);
            else
                ladder.process (direct.ptr(), frames, type, shapeTanh);

            EXPECT_TRUE (sameBits (viaVoice.data, direct.data)) << "type " << type << " alt " << alt;
        }
}

TEST (VoiceFilter, SettingsOutsideTheirRangesTakeTheNearestEnd)
{
    const int frames = 256;
    const struct { int type, shape, sameType, sameShape; } cases[] = {
        { -3, shapeTanh, filterLP12, shapeTanh },
        { 77, shapeTanh, filterLP303, shapeTanh },
        { filterLP24, -1, filterLP24, shapeTanh },
        { filterLP24, 55, filterLP24, shapeAsym3 },
    };
    for (const auto& c : cases)
    {
        auto a = makeFilter(), b = makeFilter();
        LaneBuffer x (frames), y (frames);
        for (int lane = 0; lane < kFrameLanes; ++lane)
        {
            a->tune (lane, 0.1f, 0.5f, 0);
            b->tune (lane, 0.1f, 0.5f, 0);
            x.setLane (lane, noise (frames, 1.0, 7u));
        }
        y = x;
        LaneRamp d1 = steadyGain (2.0f), m1 = steadyGain (1.0f), d2 = steadyGain (2.0f), m2 = steadyGain (1.0f);
        a->process (x.ptr(), frames, kAllLanes, c.type, c.shape, false, d1, m1);
        b->process (y.ptr(), frames, kAllLanes, c.sameType, c.sameShape, false, d2, m2);
        EXPECT_TRUE (sameBits (x.data, y.data)) << c.type << " " << c.shape;
    }
}

//------------------------------------------------------------------------------
TEST (VoiceFilter, DriveAndMakeUpGainsRampAcrossTheBlock)
{
    auto f = makeFilter();
    for (int lane = 0; lane < kFrameLanes; ++lane)
        f->tune (lane, 0.3f, 0.0f, 0);
    LaneRamp drive = steadyGain (0.5f), makeUp = steadyGain (2.0f);
    for (int lane = 0; lane < kFrameLanes; ++lane)
    {
        drive.rampTo (lane, 0.5f + 0.1f * (float) lane);
        makeUp.rampTo (lane, 1.0f);
    }
    LaneBuffer buffer (64);
    f->process (buffer.ptr(), 64, kAllLanes, filterLP24, shapeTanh, false, drive, makeUp);
    for (int lane = 0; lane < kFrameLanes; ++lane)
    {
        EXPECT_NEAR (drive.value[lane], 0.5f + 0.1f * (float) lane, 1e-5) << lane;
        EXPECT_NEAR (makeUp.value[lane], 1.0f, 1e-5) << lane;
    }
}

TEST (VoiceFilter, MinusTwelveDecibelsOfDriveLeavesSmallSignalsAsAtZero)
{
    // Below 0 dB the level into the filter drops and the make-up restores it
    // afterwards: in a curve's linear range the two cancel. (BS24 mixes
    // integer sample bits, so its level does not scale.)
    const float gain = (float) std::pow (10.0, -12.0 / 20.0);
    const int frames = 2048;
    for (int type = 0; type < kNumFilterTypes; ++type)
        for (bool alt : { false, true })
        {
            if (type == filterBS24)
                continue;
            auto atZero = makeFilter(), atMinus12 = makeFilter();
            LaneBuffer a (frames), b (frames);
            // Some resonance, short of self-oscillation (which LP6 and LP18,
            // with their gain of 1.5 per stage, reach already near 0.1).
            const bool saturating = ! alt && (type == filterLP6 || type == filterLP18);
            for (int lane = 0; lane < kFrameLanes; ++lane)
            {
                const float w = (float) omegaAt (300.0 * (lane + 1) * (lane + 1), 44100.0);
                const float r = saturating ? 0.0f : 0.1f * (float) lane;
                atZero->tune (lane, w, r, 0);
                atMinus12->tune (lane, w, r, 0);
                // Small enough for the stage saturation of LP6 and LP18 too.
                a.setLane (lane, noise (frames, 1e-4, 40u + (unsigned) lane));
            }
            b = a;
            LaneRamp d0 = steadyGain (1.0f), m0 = steadyGain (1.0f);
            LaneRamp d12 = steadyGain (gain), m12 = steadyGain (1.0f / gain);
            atZero->process (a.ptr(), frames, kAllLanes, type, shapeHardLimit, alt, d0, m0);
            atMinus12->process (b.ptr(), frames, kAllLanes, type, shapeHardLimit, alt, d12, m12);

            const double scale = peakOf (a.data);
            double worst = 0.0;
            for (std::size_t i = 0; i < a.data.size(); ++i)
                worst = std::max (worst, (double) std::fabs (a.data[i] - b.data[i]));
            EXPECT_GT (scale, 1e-5) << "type " << type;
            EXPECT_LT (worst, 1e-5 * scale) << "type " << type << " alt " << alt;
        }
}

//------------------------------------------------------------------------------
// Every lane with its own cutoff, resonance, drive and signal gives exactly
// what it gives alone in lane 0 with the other lanes silent.
TEST (VoiceFilter, EachLaneIsItsOwnVoice)
{
    const int frames = 384;
    const float omegas[kFrameLanes] = { 0.002f, 0.05f, 0.3f, 0.7f };
    const float resonances[kFrameLanes] = { 1.0f, 0.0f, 0.6f, 0.3f };
    const float drives[kFrameLanes] = { 0.1f, 1.0f, 8.0f, 63.0f };
    std::vector<float> inputs[kFrameLanes];
    for (int lane = 0; lane < kFrameLanes; ++lane)
        inputs[lane] = noise (frames, 0.2 + 0.3 * lane, 100u + (unsigned) lane);

    for (int type = 0; type < kNumFilterTypes; ++type)
        for (int shape = 0; shape < kNumFilterShapes; ++shape)
            for (bool alt : { false, true })
            {
                // Two blocks, retuned in between, so the ramps are in play.
                const auto run = [&] (VoiceFilter& f, LaneBuffer& buffer, int from, int count, int into) {
                    LaneRamp drive, makeUp;
                    for (int lane = 0; lane < count; ++lane)
                    {
                        f.tune (into + lane, omegas[from + lane], resonances[from + lane], 0);
                        drive.set (into + lane, drives[from + lane]);
                        makeUp.set (into + lane, 1.0f / std::sqrt (drives[from + lane]));
                        buffer.setLane (into + lane, inputs[from + lane]);
                    }
                    f.process (buffer.ptr(), frames / 2, kAllLanes, type, shape, alt, drive, makeUp);
                    for (int lane = 0; lane < count; ++lane)
                        f.tune (into + lane, omegas[3 - from - lane], resonances[3 - from - lane], 64);
                    f.process (buffer.frame (frames / 2), frames / 2, kAllLanes, type, shape, alt, drive, makeUp);
                };

                auto together = makeFilter();
                LaneBuffer all (frames);
                run (*together, all, 0, kFrameLanes, 0);
                for (int lane = 0; lane < kFrameLanes; ++lane)
                {
                    auto alone = makeFilter();
                    LaneBuffer one (frames);
                    run (*alone, one, lane, 1, 0);
                    ASSERT_TRUE (sameBits (all.lane (lane), one.lane (0)))
                        << "type " << type << " shape " << shape << " alt " << alt << " lane " << lane;
                }
            }
}

TEST (VoiceFilter, LanesOutsideTheMaskStaySilent)
{
    auto f = makeFilter();
    LaneBuffer buffer (128);
    for (int lane = 0; lane < kFrameLanes; ++lane)
    {
        f->tune (lane, 0.1f, 0.0f, 0);
        buffer.setLane (lane, constant (128, 0.5));
    }
    LaneRamp drive = steadyGain (1.0f), makeUp = steadyGain (1.0f);
    f->process (buffer.ptr(), 128, 0x5, filterLP12, shapeTanh, false, drive, makeUp);
    EXPECT_GT (peakOf (buffer.lane (0)), 0.1);
    EXPECT_EQ (peakOf (buffer.lane (1)), 0.0);
    EXPECT_GT (peakOf (buffer.lane (2)), 0.1);
    EXPECT_EQ (peakOf (buffer.lane (3)), 0.0);
}

//------------------------------------------------------------------------------
// Every type, shape and Alt setting, no resonance and full resonance, a low,
// middle, high and sweeping cutoff (one per lane), at three host rates, with
// uniform noise at full scale driven +36 dB into the filter.
TEST (VoiceFilter, StaysFiniteAndBoundedAtEverySetting)
{
    const double drive = std::pow (10.0, 36.0 / 20.0);
    const int blocks = 32, frames = 64 * blocks;
    std::vector<float> input[kFrameLanes];
    for (int lane = 0; lane < kFrameLanes; ++lane)
        input[lane] = noise (frames, 1.0, 500u + (unsigned) lane);

    // The bounds each kernel's structure gives. The ladder's curves hold the
    // shaped input and, through the stages' averaging, every state within
    // +-3, and an output weighs at most 16 of them. BS24 mixes the bits of
    // two samples and so reaches at most twice the larger of input and
    // band-pass. The phaser adds a chain of all-passes fed by a curve to the
    // dry input. The alternative ladder's output is raised by 8 after its
    // curves; it is held to a looser multiple of the input.
    const auto boundFor = [drive] (int type, bool alt) {
        if (isPhaserType (type))
            return drive + 16.0;
        if (alt)
            return type == filterBS24 ? 8.0 * 2.0 * drive + 1.0 : 16.0 * drive;
        return type == filterBS24 ? 2.0 * drive + 1.0 : 48.0;
    };

    for (double host : { 8000.0, 11025.0, 16000.0, 22050.0, 32000.0, 44100.0, 96000.0 })
        for (int type = 0; type < kNumFilterTypes; ++type)
            for (int shape = 0; shape < kNumFilterShapes; ++shape)
                for (bool alt : { false, true })
                    for (float r : { 0.0f, 1.0f })
                    {
                        auto f = makeFilter();
                        LaneBuffer buffer (frames);
                        LaneRamp driveGain = steadyGain ((float) drive), makeUp = steadyGain (1.0f);
                        for (int lane = 0; lane < kFrameLanes; ++lane)
                            buffer.setLane (lane, input[lane]);
                        for (int b = 0; b < blocks; ++b)
                        {
                            const double hz[kFrameLanes] = { 50.0, 1500.0, 20000.0, b % 2 ? 50.0 : 20000.0 };
                            for (int lane = 0; lane < kFrameLanes; ++lane)
                                f->tune (lane, (float) omegaAt (hz[lane], host), r, b == 0 ? 0 : 64);
                            f->process (buffer.frame (64 * b), 64, kAllLanes, type, shape, alt, driveGain, makeUp);
                        }
                        ASSERT_LE (peakOf (buffer.data), boundFor (type, alt))
                            << host << " type " << type << " shape " << shape << " alt " << alt << " r " << r;
                    }
}

// Each kernel on its own, so that a lane the voice filter would clear shows
// up: at the highest cutoff the voice asks for (20 kHz) and at the internal
// Nyquist frequency, at every host rate from 8 kHz up, every type, shape
// and resonance, loud noise keeps every state finite.
TEST (VoiceFilter, NoKernelDivergesAtTheHighestCutoffAtAnyHostRate)
{
    const int blocks = 32, frames = 64 * blocks;
    std::vector<float> input[kFrameLanes];
    for (int lane = 0; lane < kFrameLanes; ++lane)
        input[lane] = noise (frames, 63.0, 900u + (unsigned) lane);

    for (double host : { 8000.0, 11025.0, 16000.0, 22050.0, 32000.0, 44100.0, 48000.0, 96000.0 })
        for (int type = 0; type < kNumFilterTypes; ++type)
            for (int shape = 0; shape < kNumFilterShapes; ++shape)
                for (int kernel = 0; kernel < 2; ++kernel)  // standard or phaser, alternative
                    for (float r : { 0.0f, 1.0f })
                    {
                        if (isPhaserType (type) && kernel == 1)
                            continue;
                        auto f = makeFilter();
                        LaneBuffer buffer (frames);
                        for (int lane = 0; lane < kFrameLanes; ++lane)
                            buffer.setLane (lane, input[lane]);
                        for (int b = 0; b < blocks; ++b)
                        {
                            const double w[kFrameLanes] = { omegaAt (20000.0, host), 3.14159, omegaAt (15000.0, host),
                                                            b % 2 ? 0.01 : omegaAt (20000.0, host) };
                            for (int lane = 0; lane < kFrameLanes; ++lane)
                                f->tune (lane, (float) w[lane], r, b == 0 ? 0 : 64);
                            float* p = buffer.frame (64 * b);
                            std::uint32_t faulty = 0;
                            if (isPhaserType (type))
                            {
                                f->phaser.process (p, 64, type == filterPH6 ? 6 : type == filterPH8 ? 8 : type == filterPH12 ? 12 : 16,
                                                   shape, r > 0.5f);
                                faulty = f->phaser.nonFiniteLanes();
                            }
                            else if (kernel == 0)
                            {
                                f->ladder.process (p, 64, type, shape);
                                faulty = f->ladder.nonFiniteLanes();
                            }
                            else
                            {
                                f->alternative.process (p, 64, type, shape);
                                faulty = f->alternative.nonFiniteLanes();
                            }
                            ASSERT_EQ (faulty, 0u) << host << " type " << type << " shape " << shape << " kernel "
                                                   << kernel << " r " << r << " block " << b;
                        }
                        // The bounds of the test above, for an input of +-63; the
                        // alternative BS24 mixes in a band-pass that full
                        // resonance can lift to twice the input.
                        const double bound = isPhaserType (type) ? 63.0 + 16.0
                                           : kernel == 1         ? (type == filterBS24 ? 8.0 * 4.0 * 63.0 + 1.0 : 16.0 * 63.0)
                                                                 : (type == filterBS24 ? 2.0 * 63.0 + 1.0 : 48.0);
                        ASSERT_LE (peakOf (buffer.data), bound)
                            << host << " type " << type << " shape " << shape << " kernel " << kernel << " r " << r;
                    }
}

// Where nothing diverges nothing is held: at the common host rates a 20 kHz
// cutoff reaches every kernel as asked, so a program sounds the same at any
// of them. Only the alternative "LP303" first stage keeps its own hold.
TEST (VoiceFilter, CommonHostRatesTuneEveryKernelToTheCutoffAsked)
{
    for (double host : { 22050.0, 32000.0, 44100.0, 48000.0, 88200.0, 96000.0, 192000.0 })
        for (double hz : { 20000.0, 14700.0, 10100.0, 1000.0 })
        {
            auto f = makeFilter();
            const float w = (float) omegaAt (hz, host);
            f->tune (0, w, 0.5f, 0);
            const double wd = (double) w;
            EXPECT_EQ (f->ladder.g.value[0], (float) ladderStageCoefficient (wd)) << host << " " << hz;
            EXPECT_EQ (f->ladder.g1.value[0], (float) ladderStageCoefficient (2.0 * wd)) << host << " " << hz;
            EXPECT_EQ (f->phaser.w.value[0], w) << host << " " << hz;
            EXPECT_EQ (f->alternative.d.value[0], (float) std::tan (0.5 * wd)) << host << " " << hz;
            EXPECT_EQ (f->alternative.d2.value[0],
                       (float) std::tan (std::min (wd, (double) AlternativeFilter::kMaxLp303Omega)))
                << host << " " << hz;
        }
}

//------------------------------------------------------------------------------
// A sample that is not finite arriving in one lane: that lane's output stays
// finite, its state is cleared if it was poisoned, and the other lanes
// carry on exactly as if nothing had happened.
TEST (VoiceFilter, ANonFiniteInputIsContainedInItsLane)
{
    const float inf = std::numeric_limits<float>::infinity();
    const int frames = 256;
    for (int type : { filterLP24, filterBS24, filterPH8, filterLP303 })
        for (bool alt : { false, true })
            for (float bad : { std::nanf (""), inf, -inf, 3e38f })
            {
                auto faulty = makeFilter(), clean = makeFilter();
                LaneBuffer a (frames), b (frames);
                for (int lane = 0; lane < kFrameLanes; ++lane)
                {
                    faulty->tune (lane, 0.05f * (float) (lane + 1), 0.5f, 0);
                    clean->tune (lane, 0.05f * (float) (lane + 1), 0.5f, 0);
                    a.setLane (lane, noise (frames, 0.5, 60u + (unsigned) lane));
                }
                b = a;
                a.at (100, 2) = bad;
                b.at (100, 2) = 0.0f;

                LaneRamp d1 = steadyGain (4.0f), m1 = steadyGain (1.0f), d2 = steadyGain (4.0f), m2 = steadyGain (1.0f);
                faulty->process (a.ptr(), frames, kAllLanes, type, shapeTanh, alt, d1, m1);
                clean->process (b.ptr(), frames, kAllLanes, type, shapeTanh, alt, d2, m2);

                for (int lane : { 0, 1, 3 })
                    ASSERT_TRUE (sameBits (a.lane (lane), b.lane (lane))) << type << " " << alt << " " << bad;
                ASSERT_LT (peakOf (a.lane (2)), 1e4) << type << " " << alt << " " << bad;

                // The next block is finite again, in every lane.
                LaneBuffer next (frames);
                for (int lane = 0; lane < kFrameLanes; ++lane)
                    next.setLane (lane, noise (frames, 0.5, 70u + (unsigned) lane));
                faulty->process (next.ptr(), frames, kAllLanes, type, shapeTanh, alt, d1, m1);
                ASSERT_LT (peakOf (next.data), 1e4) << type << " " << alt << " " << bad;
                EXPECT_EQ (faulty->ladder.nonFiniteLanes() | faulty->alternative.nonFiniteLanes()
                               | faulty->phaser.nonFiniteLanes(),
                           0u);
            }
}

// A kernel state that has turned non-finite (nothing in the filters should
// get there, but a fault must not last): the block's output stays finite,
// the lane is cleared as at a voice start, and no other lane notices.
TEST (VoiceFilter, APoisonedStateIsClearedWithoutTouchingOtherLanes)
{
    const float inf = std::numeric_limits<float>::infinity();
    const int frames = 128;
    const struct
    {
        int type;
        bool alt;
        float* (*state) (VoiceFilter&);
    } cases[] = {
        { filterLP24, false, [] (VoiceFilter& f) { return f.ladder.s4; } },
        { filterBS24, false, [] (VoiceFilter& f) { return f.ladder.shapedPrev; } },
        { filterLP303, true, [] (VoiceFilter& f) { return f.alternative.z2; } },
        { filterHP24, true, [] (VoiceFilter& f) { return f.alternative.z4; } },
        { filterPH8, false, [] (VoiceFilter& f) { return f.phaser.stage[3]; } },
        { filterPH16, true, [] (VoiceFilter& f) { return f.phaser.stage[15]; } },
    };
    for (const auto& c : cases)
        for (float bad : { std::nanf (""), inf, -inf })
        {
            auto poisoned = makeFilter(), clean = makeFilter();
            LaneRamp d1 = steadyGain (2.0f), m1 = steadyGain (1.0f), d2 = steadyGain (2.0f), m2 = steadyGain (1.0f);
            const auto block = [&] (unsigned seed) {
                LaneBuffer a (frames);
                for (int lane = 0; lane < kFrameLanes; ++lane)
                    a.setLane (lane, noise (frames, 0.5, seed + (unsigned) lane));
                LaneBuffer b = a;
                poisoned->process (a.ptr(), frames, kAllLanes, c.type, shapeTanh, c.alt, d1, m1);
                clean->process (b.ptr(), frames, kAllLanes, c.type, shapeTanh, c.alt, d2, m2);
                return std::make_pair (a, b);
            };
            for (int lane = 0; lane < kFrameLanes; ++lane)
            {
                poisoned->tune (lane, 0.04f * (float) (lane + 1), 0.4f, 0);
                clean->tune (lane, 0.04f * (float) (lane + 1), 0.4f, 0);
            }
            block (80u);

            c.state (*poisoned)[2] = bad;
            const auto [faulty, fine] = block (90u);
            for (int lane : { 0, 1, 3 })
                ASSERT_TRUE (sameBits (faulty.lane (lane), fine.lane (lane))) << c.type << " " << c.alt << " " << bad;
            ASSERT_LT (peakOf (faulty.lane (2)), 1e4) << c.type << " " << c.alt << " " << bad;

            // Cleared as a voice start clears it, tuning kept.
            clean->clearLaneAtStart (2);
            const auto [after, expected] = block (100u);
            ASSERT_TRUE (sameBits (after.data, expected.data)) << c.type << " " << c.alt << " " << bad;
        }
}

TEST (VoiceFilter, NonFiniteTuningAndGainsAreHeldToSafeValues)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float omegas[kFrameLanes] = { std::nanf (""), inf, -1.0f, 100.0f };
    const float resonances[kFrameLanes] = { inf, std::nanf (""), -5.0f, 9.0f };
    for (int type = 0; type < kNumFilterTypes; ++type)
        for (bool alt : { false, true })
        {
            auto f = makeFilter();
            LaneBuffer buffer (256);
            LaneRamp drive, makeUp;
            for (int lane = 0; lane < kFrameLanes; ++lane)
            {
                f->tune (lane, omegas[lane], resonances[lane], 0);
                buffer.setLane (lane, noise (256, 1.0, (unsigned) lane));
                drive.value[lane] = lane == 0 ? std::nanf ("") : 1e30f;
                drive.step[lane] = lane == 1 ? inf : 0.0f;
                makeUp.value[lane] = lane == 2 ? -inf : 1.0f;
                makeUp.step[lane] = lane == 3 ? 1e30f : 0.0f;
            }
            f->process (buffer.ptr(), 256, kAllLanes, type, shapeTanh, alt, drive, makeUp);
            EXPECT_LT (peakOf (buffer.data), 1e6) << type << " " << alt;
        }
}

//------------------------------------------------------------------------------
TEST (VoiceFilter, ClearingAtStartKeepsTheTuningAndClearingAtTheEndDoesNot)
{
    auto f = makeFilter();
    for (int lane = 0; lane < kFrameLanes; ++lane)
        f->tune (lane, 0.1f, 0.5f, 0);
    LaneBuffer buffer (64);
    for (int lane = 0; lane < kFrameLanes; ++lane)
        buffer.setLane (lane, constant (64, 0.3));
    LaneRamp drive = steadyGain (1.0f), makeUp = steadyGain (1.0f);
    f->process (buffer.ptr(), 64, kAllLanes, filterPH16, shapeTanh, false, drive, makeUp);
    f->process (buffer.ptr(), 64, kAllLanes, filterLP24, shapeTanh, true, drive, makeUp);
    f->process (buffer.ptr(), 64, kAllLanes, filterLP24, shapeTanh, false, drive, makeUp);

    f->clearLaneAtStart (1);
    EXPECT_EQ (f->ladder.s4[1], 0.0f);
    EXPECT_EQ (f->alternative.z4[1], 0.0f);
    EXPECT_EQ (f->phaser.stage[15][1], 0.0f);
    EXPECT_EQ (f->phaser.chainOut[1], 0.0f);
    EXPECT_NE (f->ladder.g.value[1], 0.0f);
    EXPECT_NE (f->alternative.d.value[1], 0.0f);
    EXPECT_NE (f->phaser.w.value[1], 0.0f);

    f->clearLane (2);
    EXPECT_EQ (f->ladder.g.value[2], 0.0f);
    EXPECT_EQ (f->alternative.k.value[2], 0.0f);
    EXPECT_EQ (f->phaser.feedback.value[2], 0.0f);
    EXPECT_EQ (f->phaser.stage[3][2], 0.0f);

    EXPECT_NE (f->ladder.s4[0], 0.0f);
    EXPECT_NE (f->alternative.z4[3], 0.0f);
    EXPECT_NE (f->phaser.stage[15][0], 0.0f);
}

TEST (VoiceFilter, KernelsThatSitABlockOutKeepUpWithTheCutoff)
{
    // Only the ladder runs, but a later switch to Alt or a phaser must start
    // from the present cutoff, not the one of the note's first tick.
    auto f = makeFilter();
    f->tune (0, 0.05f, 0.2f, 0);
    LaneRamp drive = steadyGain (1.0f), makeUp = steadyGain (1.0f);
    LaneBuffer buffer (64);
    for (int tick = 1; tick <= 4; ++tick)
    {
        f->tune (0, 0.05f + 0.1f * (float) tick, 0.2f, 64);
        f->process (buffer.ptr(), 64, kAllLanes, filterLP24, shapeTanh, false, drive, makeUp);
    }
    EXPECT_NEAR (f->alternative.d.value[0], std::tan (0.225), 1e-5);
    EXPECT_NEAR (f->alternative.d2.value[0], std::tan (0.45), 1e-5);
    EXPECT_NEAR (f->phaser.w.value[0], 0.45, 1e-5);
    EXPECT_NEAR (f->ladder.g.value[0], ladderStageCoefficient (0.45), 1e-5);
}

} // namespace
