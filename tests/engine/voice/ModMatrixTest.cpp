/*
 * Plays notes on a complete synth and checks what the modulation matrix, the velocity curves and
 * the controller ramps do to a voice. The fixture holds an attribute array: a test edits it and
 * hands the whole array back to the synth before the note starts, so the note begins under the new
 * settings. The voice that play returns is then read directly, often after a short render so that
 * a tick has run. The last test compares rendered audio instead.
 */
#include "engine/support/EngineTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace tulvo;
using testing_support::EngineFixture;

namespace
{
struct MatrixFixture : testing_support::DefaultProgramEngine
{
    void slot (int k, int destination, int source1, int source2, int amount)
    {
        // A slot is four consecutive attributes counted from "M1 Dst", so slot 2 starts 8 places
        // after it. The whole array is sent each time, so slots set earlier on the same fixture
        // stay in force.
        const int base = findAttributeIndex ("M1 Dst") + 4 * k;
        attributes[(std::size_t) base] = destination;
        attributes[(std::size_t) base + 1] = source1;
        attributes[(std::size_t) base + 2] = source2;
        attributes[(std::size_t) base + 3] = amount;
        synth->setAttributes (attributes.data());
    }
};
} // namespace

TEST (ModMatrix, EffectsOnTheVoice)
{
    struct Case
    {
        const char* what;
        int destination, source1, source2, amount;
        float (*measure) (Voice&);
        float expected;
    };
    const auto cutoffNote = [] (Voice& v) { return v.filterNote() - v.cutoff.current; };
    const auto pitchRatio = [] (Voice& v) {
        float hz[3];
        v.oscillatorFrequencies (hz);
        return hz[0] / 261.62558f;
    };
    // Dividing out velocity and envelope leaves the matrix's own share of the gain.
    const auto levelDb = [] (Voice& v) { return 20.0f * std::log10 (v.ampGain() / (v.velocityGain() * v.envelopeOutput (0, 0))); };

    // Amount 500 moves the cutoff 60 semitones, 250 moves the pitch one octave and -500 lowers the
    // level 12 dB. Two sources multiply, so velocity 100 used twice at amount 1000 gives 24 x
    // 0.787 x 0.787, about 14.9 dB.
    const Case cases[] = {
        { "cutoff 1 up 60 semitones", modCutoff1, srcNone, srcNone, 500, cutoffNote, 60.0f },
        { "cutoff 1 by key at note 60 is nothing", modCutoff1, srcKey, srcNone, 1000, cutoffNote, 0.0f },
        { "pitch up an octave", modPitch, srcNone, srcNone, 250, pitchRatio, 2.0f },
        { "pitch by velocity 100/127", modPitch, srcVelocity, srcNone, 250, pitchRatio, std::exp2 (100.0f / 127.0f) },
        { "finetune half a semitone", modFinetune, srcNone, srcNone, 1000, pitchRatio, std::exp2 (0.5f / 12.0f) },
        { "level down 12 dB", modLevel, srcNone, srcNone, -500, levelDb, -12.0f },
        { "two sources multiply", modLevel, srcVelocity, srcVelocity, 1000, levelDb, 24.0f * (100.0f / 127.0f) * (100.0f / 127.0f) },
    };

    for (const auto& c : cases)
    {
        MatrixFixture f;
        f.slot (2, c.destination, c.source1, c.source2, c.amount);
        Voice& v = f.play (60);
        f.synth->render (f.out.data(), 1);
        EXPECT_NEAR (c.measure (v), c.expected, std::fabs (c.expected) * 1e-4f + 1e-4f) << c.what;
    }
}

TEST (ModMatrix, EmptyMatrixLeavesEverySumAtZero)
{
    MatrixFixture f;
    Voice& v = f.play (72);
    f.synth->render (f.out.data(), 10);
    for (float amount : v.modAmounts)
        EXPECT_EQ (amount, 0.0f);
    // Sources are computed even with no slot in use: note 72 is 12 above 60, and 12 x 0.014705882
    // is about 0.176.
    EXPECT_NEAR (v.modSources[srcKey], 12.0f * 0.014705882f, 1e-6f);
}

TEST (ModMatrix, EnvelopeSpeedShortensTheStage)
{
    MatrixFixture f;
    f.slot (0, modVEnvSpeed, srcNone, srcNone, 1000);
    f.synth->setParameter (findParameterIndex ("Attack"), 100);
    Voice& fast = f.play (60);
    MatrixFixture g;
    g.synth->setParameter (findParameterIndex ("Attack"), 100);
    Voice& normal = g.play (60);
    // Both synths have the same attack, so the ratio isolates the slot's effect: 2 to the power
    // 5.667 is about 50.8. Nothing has been rendered, so the rate must already include the
    // modulation when the note starts.
    EXPECT_NEAR (fast.envelopes[0].attackRate / normal.envelopes[0].attackRate, std::exp2 (5.6666665f), 0.5f);
}

TEST (ModMatrix, VelocityCurves)
{
    struct Case
    {
        int curve, velocity;
        float gain;
    };
    // With 64 / 127 = 0.504, curve 0 gives the cube, curve 1 the square and curve 2 the plain
    // ratio. At velocity 1, curve 3 still gives 100 / 127 and curve 4 full gain.
    const Case cases[] = { { 0, 127, 1.0f }, { 0, 64, 0.12798f }, { 1, 64, 0.25396f }, { 2, 64, 0.50394f },
                           { 3, 1, 0.78740156f }, { 4, 1, 1.0f }, { 1, 127, 1.0f } };
    for (const auto& c : cases)
    {
        MatrixFixture f;
        f.attributes[(std::size_t) findAttributeIndex ("Velocity Curve")] = c.curve;
        f.synth->setAttributes (f.attributes.data());
        Voice& v = f.play (60, c.velocity);
        EXPECT_NEAR (v.velocityGain(), c.gain, 1e-4f) << c.curve << " " << c.velocity;
    }
}

TEST (ModMatrix, ControllerRampsGlideOverFiftyMillisecondsButANewNoteTakesTheValueAtOnce)
{
    MatrixFixture f;
    Voice& held = f.play (60);
    f.synth->render (f.out.data(), 16);
    f.synth->globals.controllers[1] = 127;

    // A tick is 16 frames, so 137 of them make 2192 frames, or 49.7 ms at 44.1 kHz. The limit of
    // 1000 ends the loop if the ramp never arrives.
    int ticks = 0;
    while (held.controllerRamps[0].current < 1.0f && ticks < 1000)
    {
        f.synth->render (f.out.data(), 16);  // one tick each
        ++ticks;
    }
    EXPECT_EQ (held.controllerRamps[0].current, 1.0f);
    EXPECT_NEAR (ticks, 137, 1);

    f.synth->globals.controllers[1] = 0;
    // Twenty ticks are about a seventh of the way down, so an even glide leaves the held note near
    // 0.85.
    f.synth->render (f.out.data(), 16 * 20);
    Voice& later = f.play (64);
    EXPECT_EQ (later.controllerRamps[0].current, 0.0f);
    EXPECT_EQ (later.modSources[srcModWheel], 0.0f);
    EXPECT_GT (held.controllerRamps[0].current, 0.5f);  // still on its way down
}

// With Combine 2 off, a matrix slot that reads "osc 3" or "abs osc 3" has
// oscillator 3 computed, and then the leakage joins it to the sound as in
// the first stage; without leakage the slot (aimed nowhere) changes nothing.
TEST (ModMatrix, AnOscillatorThreeSourceLetsItLeakIntoTheSound)
{
    struct Case
    {
        int source, leakage;
        bool changesTheSound;
    };
    // The srcOscMix row is the control: full leakage must change nothing when the slot reads
    // something other than oscillator 3.
    const Case cases[] = { { srcOsc3, 0, false }, { srcOsc3, 50, true }, { srcOsc3, 100, true },
                           { srcAbsOsc3, 100, true }, { srcOscMix, 100, false } };
    for (const Case& c : cases)
    {
        std::vector<float> heard[2];
        for (int withSlot = 0; withSlot < 2; ++withSlot)
        {
            MatrixFixture f;
            f.set ("Combine 2", 0);
            f.set ("Waveform 3", 3);  // a sine, unlike oscillators 1 and 2
            f.setAttribute ("Oscillator Leakage", c.leakage);
            if (withSlot == 1)
                f.slot (0, modNone, c.source, srcNone, 1000);
            f.play (48);
            for (int block = 0; block < 8; ++block)
            {
                f.render (256);
                heard[withSlot].insert (heard[withSlot].end(), f.out.begin(), f.out.begin() + 512);
            }
        }
        double difference = 0.0, peak = 0.0;
        for (std::size_t i = 0; i < heard[0].size(); ++i)
        {
            difference = std::max (difference, (double) std::fabs (heard[0][i] - heard[1][i]));
            peak = std::max (peak, (double) std::fabs (heard[0][i]));
        }
        // Two silent runs would also be equal, so the sound itself is checked first.
        ASSERT_GT (peak, 100.0);
        if (c.changesTheSound)
        {
            EXPECT_GT (difference, 0.01 * peak) << "source " << c.source << ", leakage " << c.leakage;
        }
        else
        {
            EXPECT_EQ (difference, 0.0) << "source " << c.source << ", leakage " << c.leakage;
        }
    }
}
