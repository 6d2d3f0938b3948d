/*
 * Checks the phaser kernel three ways: sample by sample against a double-precision recurrence,
 * against gains worked out by hand for single sines and DC, and by properties such as untouched
 * later stages and bounded output. Each test tunes the lanes first, fills a buffer lane by lane
 * and lets the kernel overwrite it in place, so a test that needs the input afterwards keeps a
 * copy. Filter state and parameter ramps carry over from one process call to the next.
 */
#include "engine/filters/FilterTestSupport.h"
#include "filters/FilterShapes.h"
#include "filters/LadderFilter.h"
#include "filters/Phaser.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace tulvo;
using namespace filter_test;

namespace
{

// The phaser in double precision with a linear shape (the hard limit below
// its knee).
struct PhaserModel
{
    int stages = 6;
    bool alt = false;
    double w = 0, feedback = 0, wStep = 0, feedbackStep = 0, chainOut = 0;
    // Sized for the longest chain, 16 stages; shorter ones use the front of the array.
    double state[16] {};

    // Copies the start values and per-sample steps of one lane's ramps. It must run after tune and
    // before process, because the model then advances its own copy in tick.
    void take (const Phaser& f, int lane)
    {
        w = f.w.value[lane], feedback = f.feedback.value[lane];
        wStep = f.w.step[lane], feedbackStep = f.feedback.step[lane];
    }

    double tick (double x)
    {
        // chainOut still holds the previous sample's result, so the feedback loop has one sample
        // of delay.
        double g = alt ? x - feedback * (chainOut - 0.5 * x) : x + feedback * chainOut;
        // The model has no limiter, so it can stand in for the hard limit only while the chain
        // input stays within +-1.
        EXPECT_LE (std::fabs (g), 1.0) << "left the linear range";
        const double a = (1.0 - w) / (1.0 + w);
        for (int s = 0; s < stages; ++s)
        {
            // One all-pass with a single state: y = -a g + s, then s = a y + g, which gives (z^-1
            // - a) / (1 - a z^-1). The state update needs this stage's input, so g is replaced by
            // y only afterwards.
            const double y = -a * g + state[s];
            state[s] = a * y + g;
            g = y;
        }
        chainOut = g;
        // Stepped after use, so the first sample of a block runs on the ramp's start value.
        w += wStep, feedback += feedbackStep;
        return x + g;
    }
};

const int kStageCounts[] = { 6, 8, 12, 16 };

TEST (Phaser, TypesCarryTheirStageCounts)
{
    EXPECT_EQ (phaserStages (filterPH6), 6);
    EXPECT_EQ (phaserStages (filterPH8), 8);
    EXPECT_EQ (phaserStages (filterPH12), 12);
    EXPECT_EQ (phaserStages (filterPH16), 16);
    EXPECT_EQ (phaserStages (filterLP24), 0);
    for (int type = 0; type < kNumFilterTypes; ++type)
        EXPECT_EQ (isPhaserType (type), phaserStages (type) != 0) << type;
}

TEST (Phaser, MatchesItsRecurrenceWithFeedbackOfBothPolarities)
{
    const int blocks = 40, frames = 64 * blocks;
    for (int stages : kStageCounts)
        for (bool alt : { false, true })
        {
            Phaser filter;
            PhaserModel models[kFrameLanes];
            LaneBuffer buffer (frames);
            for (int lane = 0; lane < kFrameLanes; ++lane)
            {
                // Quiet noise, since feedback reaches 0.8 in the last lane and can lift a sine in
                // the loop by 1 / (1 - 0.8) = 5, or 1.4 / 0.2 = 7 with alt.
                buffer.setLane (lane, noise (frames, 0.05, 31u + (unsigned) lane));
                models[lane].stages = stages;
                models[lane].alt = alt;
            }
            const LaneBuffer input = buffer;

            double worst = 0.0;
            for (int b = 0; b < blocks; ++b)
            {
                for (int lane = 0; lane < kFrameLanes; ++lane)
                {
                    // The target changes every 8 blocks: lane 0 is at 2000 Hz for blocks 0 to 7,
                    // at 300 Hz for 8 to 15, and so on.
                    const double hz = (b / 8) % 2 ? 300.0 * (lane + 1) : 2000.0 * (lane + 1);
                    // The first block jumps straight to its values; later ones glide over the 64
                    // samples of the block, which exercises the ramps.
                    filter.tune (lane, (float) omegaAt (hz, 48000.0), 0.2f * (float) (lane + 1), b == 0 ? 0 : 64);
                    models[lane].take (filter, lane);
                }
                filter.process (buffer.frame (64 * b), 64, stages, shapeHardLimit, alt);
                for (int n = 64 * b; n < 64 * (b + 1); ++n)
                    for (int lane = 0; lane < kFrameLanes; ++lane)
                        worst = std::max (worst, std::fabs (buffer.at (n, lane) - models[lane].tick (input.at (n, lane))));
            }
            EXPECT_LT (worst, 2e-6) << stages << " stages, alt " << alt;
        }
}

// Steady-state gain of a phaser without feedback at frequency omega.
double phaserGain (int stages, float w, double omega)
{
    Phaser f;
    f.tune (0, w, 0.0f, 0);
    const int settle = 30000;
    // Adds 20 periods after the settling time for the measurement: 1256 samples at omega = 0.1.
    LaneBuffer buffer (settle + (int) (20.0 * 2.0 * kPi / omega));
    buffer.setLane (0, sine (buffer.frames, 0.1, omega));
    f.process (buffer.ptr(), buffer.frames, stages, shapeHardLimit, false);
    return amplitudeAt (buffer.lane (0), omega, (std::size_t) settle) / 0.1;
}

TEST (Phaser, NotchesWhereTheAllPassChainTurnsByAnOddMultipleOfPi)
{
    // Stage H(z) = (z^-1 - a) / (1 - a z^-1), a = (1 - w) / (1 + w), turns
    // the phase by -2 atan (tan (omega / 2) / p) with p = (1 - a) / (1 + a).
    // The dry signal cancels the chain where n stages turn by (2m + 1) pi and
    // doubles it where they turn by 2m pi.
    const float w = 0.05f;
    // Algebraically p equals w, here 0.05.
    const double a = (1.0 - (double) w) / (1.0 + (double) w), p = (1.0 - a) / (1.0 + a);
    // Inverts the phase formula for one stage. For the first notch of 6 stages the turn is pi / 6,
    // so omega = 2 atan (0.05 * 0.268), about 0.027.
    const auto frequencyAtTurn = [p] (double turn) { return 2.0 * std::atan (p * std::tan (turn / 2.0)); };

    for (int stages : kStageCounts)
    {
        int notches = 0;
        // A stage turns by less than pi, so n stages stay below n pi. Six stages therefore have
        // notches at pi, 3 pi and 5 pi, with peaks between them at 2 pi and 4 pi.
        for (int m = 0; 2 * m + 1 < stages; ++m)
        {
            const double notch = frequencyAtTurn ((2 * m + 1) * kPi / stages);
            if (notch > 2.0)
                continue;  // leave the top octave, where a few cycles would not settle the measurement
            EXPECT_LT (phaserGain (stages, w, notch), 2e-3) << stages << " stages, notch " << m;
            ++notches;
            if (2 * m + 2 < stages)
            {
                EXPECT_NEAR (phaserGain (stages, w, frequencyAtTurn ((2 * m + 2) * kPi / stages)), 2.0, 1e-2)
                    << stages << " stages, peak " << m;
            }
        }
        // There are stages / 2 notches in theory, so this allows one at most to be skipped above.
        EXPECT_GE (notches, stages / 2 - 1);
    }
}

double dcGain (int stages, float feedback, bool alt)
{
    Phaser f;
    f.tune (0, 0.05f, feedback, 0);
    LaneBuffer buffer (60000);
    buffer.setLane (0, constant (buffer.frames, 0.1));
    f.process (buffer.ptr(), buffer.frames, stages, shapeHardLimit, alt);
    // Reads the last sample, by which time the start-up transient has died away.
    return buffer.at (buffer.frames - 1, 0) / 0.1;
}

TEST (Phaser, AltTurnsTheFeedbackAround)
{
    // At DC the chain passes its input unchanged. Alt off: u = x + r u, so
    // the output is x (1 + 1 / (1 - r)). Alt on: u = x - r (u - x/2), so
    // x (1 + (1 + r/2) / (1 + r)).
    for (int stages : kStageCounts)
    {
        EXPECT_NEAR (dcGain (stages, 0.5f, false), 3.0, 1e-4) << stages;
        EXPECT_NEAR (dcGain (stages, 0.5f, true), 1.0 + 1.25 / 1.5, 1e-4) << stages;
        EXPECT_NEAR (dcGain (stages, 0.0f, false), 2.0, 1e-4) << stages;
        EXPECT_NEAR (dcGain (stages, 0.0f, true), 2.0, 1e-4) << stages;
    }
}

TEST (Phaser, TheShapeActsOnlyInsideTheChain)
{
    // PH16 with "quantize": an input below the first step quantizes to
    // nothing, so only the dry path is heard, untouched.
    Phaser f;
    for (int lane = 0; lane < kFrameLanes; ++lane)
        f.tune (lane, 0.1f, 0.7f, 0);
    LaneBuffer buffer (2048);
    for (int lane = 0; lane < kFrameLanes; ++lane)
        buffer.setLane (lane, sine (buffer.frames, 0.1, 0.03 * (lane + 1)));
    const LaneBuffer input = buffer;
    f.process (buffer.ptr(), buffer.frames, 16, shapeQuantize, false);
    // Exact equality is meant: adding a chain output of zero must not change a single sample. The
    // feedback of 0.7 has nothing to recirculate.
    EXPECT_EQ (buffer.data, input.data);

    // Louder, the chain joins in.
    LaneBuffer loud (2048);
    loud.setLane (0, sine (loud.frames, 0.5, 0.03));
    const LaneBuffer loudInput = loud;
    f.process (loud.ptr(), loud.frames, 16, shapeQuantize, false);
    EXPECT_NE (loud.lane (0), loudInput.lane (0));
}

TEST (Phaser, AShorterChainLeavesTheLaterStagesAsTheyWere)
{
    Phaser f;
    f.tune (0, 0.1f, 0.3f, 0);
    LaneBuffer buffer (256);
    buffer.setLane (0, noise (256, 0.2, 3u));
    f.process (buffer.ptr(), 256, 16, shapeTanh, false);
    float later[16];
    for (int s = 0; s < 16; ++s)
        later[s] = f.stage[s][0];

    buffer.setLane (0, noise (256, 0.2, 4u));
    f.process (buffer.ptr(), 256, 6, shapeTanh, false);
    // Stage index 5 is the last of the six in use; its change shows that the second run did drive
    // the chain, so the equality below means something.
    EXPECT_NE (f.stage[5][0], later[5]);
    for (int s = 6; s < 16; ++s)
        EXPECT_EQ (f.stage[s][0], later[s]) << s;
}

TEST (Phaser, FullFeedbackAtAnyShapeStaysBounded)
{
    for (int stages : kStageCounts)
        for (int shape = 0; shape < kNumFilterShapes; ++shape)
            for (bool alt : { false, true })
            {
                Phaser f;
                // Asks for 50, 1000, 20000 and 400000 Hz at a 22050 Hz host, so the last lane lies
                // far beyond the audible range.
                for (int lane = 0; lane < kFrameLanes; ++lane)
                    f.tune (lane, (float) omegaAt (50.0 * std::pow (20.0, lane), 22050.0), 1.0f, 0);
                LaneBuffer buffer (4096);
                for (int lane = 0; lane < kFrameLanes; ++lane)
                    buffer.setLane (lane, noise (buffer.frames, 63.0, (unsigned) lane));
                f.process (buffer.ptr(), buffer.frames, stages, shape, alt);
                // The dry input alone may reach 63; the other 100 is a loose allowance for the
                // chain.
                for (int lane = 0; lane < kFrameLanes; ++lane)
                    ASSERT_LT (peakOf (buffer.lane (lane)), 63.0 + 100.0) << stages << " " << shape << " " << alt;
                // Looks at the filter's state as well, since the peak check covers just the
                // output.
                EXPECT_EQ (f.nonFiniteLanes(), 0u);
            }
}

} // namespace
