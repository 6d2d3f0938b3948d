/*
 * Checks the values a single voice derives from parameters, attributes and its note: ramps, pan,
 * drive, pitch, unison offsets, drift and release. Most tests set parameters first and then play,
 * because a voice takes its settings at once when the note starts but glides to later changes
 * after its first tick. The results are then read from the voice itself, so few tests need to
 * render audio. The last two do render, to follow a release to its end and to look for values that
 * are not finite.
 */
#include "engine/support/EngineTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace tulvo;
using testing_support::EngineFixture;

namespace
{

struct VoiceFixture : testing_support::DefaultProgramEngine
{
    float oscillator1Frequency (Voice& voice)
    {
        float f[3];
        voice.oscillatorFrequencies (f);
        return f[0];
    }
};

} // namespace

TEST (Voice, RampsLandAfterFiftyMillisecondsAndRestartFromWhereTheyAre)
{
    VoiceFixture f;
    Voice& v = f.play (60, 127);
    EXPECT_EQ (v.rampTicks(), 137);
    f.render (1);  // the first tick has run: later values glide

    f.set ("Level", 0);
    EXPECT_EQ (v.level.target, 0.0f);
    int ticks = 0;
    // The ramp is advanced by hand so that its ticks can be counted; a step of 0 marks that it has
    // landed, and it must land exactly on the target.
    while (v.level.step != 0.0f)
    {
        v.level.advance();
        ++ticks;
    }
    EXPECT_EQ (ticks, 137);
    EXPECT_EQ (v.level.current, 0.0f);

    // A new value always starts from the present one, even for the same target.
    f.set ("Level", 127);
    for (int t = 0; t < 50; ++t)
        v.level.advance();
    // After 50 of 137 ticks the level is about 0.365. Setting 127 again spreads the remaining
    // 0.635 over a full 137 ticks, so the step drops from 0.0073 to about 0.0046.
    const float midway = v.level.current;
    f.set ("Level", 127);
    EXPECT_NEAR (v.level.step, (1.0f - midway) / 137.0f, 1e-7f);
}

TEST (Voice, ParametersSetAtTheStartOfANoteTakeEffectAtOnce)
{
    VoiceFixture f;
    f.set ("Cutoff", 0);
    Voice& v = f.play (60);
    // Nothing has been rendered, so there was no tick in which the cutoff could have glided to its
    // target.
    EXPECT_EQ (v.cutoff.current, v.cutoff.target);
    EXPECT_EQ (v.cutoff.step, 0.0f);
    EXPECT_NEAR (v.cutoff.current, 31.35f, 0.01f);  // 50 Hz at A4 = 440
}

TEST (Voice, PanLaw)
{
    VoiceFixture f;
    Voice& v = f.play (60);
    struct Case
    {
        float pan, left, right;
    };
    // The gains follow a quarter circle scaled by the square root of 2, which makes the centre
    // exactly 1. At pan -0.5 the squares are 1.707 and 0.293, which still add up to 2. A pan of -7
    // is held to -1.
    const Case cases[] = { { 0.0f, 1.0f, 1.0f }, { -1.0f, 1.41421356f, 0.0f }, { 1.0f, 0.0f, 1.41421356f },
                           { -0.5f, 1.30656296f, 0.54119610f }, { 0.5f, 0.54119610f, 1.30656296f }, { -7.0f, 1.41421356f, 0.0f } };
    for (const auto& c : cases)
    {
        f.synth->globals.unisonPan[0] = c.pan;
        float left, right;
        v.panGains (left, right);
        EXPECT_NEAR (left, c.left, 1e-5f) << c.pan;
        EXPECT_NEAR (right, c.right, 1e-5f) << c.pan;
        EXPECT_NEAR (left * left + right * right, c.pan == 0.0f ? 2.0f : 2.0f, 1e-4f) << "equal power";
    }
}

TEST (Voice, DriveGains)
{
    struct Case
    {
        float db, gain, makeUp;
    };
    // Only a cut is made up for: -12 dB gives 0.251 and a make-up of 3.981, while +6 dB keeps a
    // make-up of 1 and so gets louder. The range is held to 36 dB either way, since 63.1 is 10 to
    // the power 36 / 20, and NaN counts as 0 dB.
    const Case cases[] = { { 0.0f, 1.0f, 1.0f }, { 6.0f, 1.9952623f, 1.0f }, { -12.0f, 0.25118864f, 3.9810717f },
                           { 72.0f, 63.095734f, 1.0f }, { -72.0f, 0.015848932f, 63.095734f }, { std::nanf (""), 1.0f, 1.0f } };
    for (const auto& c : cases)
    {
        float gain, makeUp;
        Voice::driveGains (c.db, gain, makeUp);
        EXPECT_NEAR (gain, c.gain, c.gain * 1e-5f) << c.db;
        EXPECT_NEAR (makeUp, c.makeUp, c.makeUp * 1e-5f) << c.db;
        if (c.db < 0.0f)
            EXPECT_NEAR (gain * makeUp, 1.0f, 1e-6f);
    }
}

TEST (Voice, PitchTable)
{
    struct Case
    {
        const char* what;
        // Transpose is neutral at 64 and both tunings at 50, where 50 steps make half a semitone:
        // finetune 0 turns 440 Hz into 427.47 Hz. Transpose 127 would take note 127 up another 63
        // semitones, so the result is held at note 127.
        int note, transpose, globalFinetune, tuningOfKey, wheelValue;
        float hz;
    };
    // Wheel values: -1 = down fully, 0 = centre, +1 = up fully (ranges 2 and 2).
    const Case cases[] = {
        { "A4", 69, 64, 50, 50, 0, 440.0f },
        { "finetune 0", 69, 64, 0, 50, 0, 427.47f },
        { "finetune 100", 69, 64, 100, 50, 0, 452.89f },
        { "transpose an octave down", 69, 52, 50, 50, 0, 220.0f },
        { "key tuning of A, half a semitone down", 69, 64, 50, 0, 0, 427.47f },
        { "wheel up two semitones", 69, 64, 50, 50, 1, 493.88f },
        { "wheel down two semitones", 69, 64, 50, 50, -1, 392.0f },
        { "note 127 transposed up clamps", 127, 127, 50, 50, 0, 12543.85f },
        { "C4", 60, 64, 50, 50, 0, 261.63f },
    };

    for (const auto& c : cases)
    {
        VoiceFixture f;
        f.set ("Transpose", c.transpose);
        f.set ("Global Finetune", c.globalFinetune);
        f.set ("Tuning A", c.tuningOfKey);
        f.synth->globals.pitchBend = (float) c.wheelValue;
        Voice& v = f.play (c.note);
        EXPECT_NEAR (f.oscillator1Frequency (v), c.hz, c.hz * 2e-4f) << c.what;
    }
}

TEST (Voice, KeyTuningOnlyMovesItsOwnPitchClass)
{
    VoiceFixture f;
    f.set ("Tuning C#", 100);
    Voice& cSharp = f.play (61);
    Voice& d = f.play (62);
    // Tuning 100 is half a semitone above neutral, so C# moves from 277.18 to about 285.3 Hz while
    // D stays put.
    EXPECT_NEAR (f.oscillator1Frequency (cSharp), 277.18f * std::pow (2.0f, 0.5f / 12.0f), 0.05f);
    EXPECT_NEAR (f.oscillator1Frequency (d), 293.66f, 0.05f);
}

TEST (Voice, UnisonOffsets)
{
    struct Case
    {
        int voices, mode, spreadCents;
        std::vector<float> offsets;
    };
    // Mode 0 places the layers evenly from minus to plus the spread, so 4 voices at 30 cents lie
    // 20 cents apart. Mode 1 stacks octaves; 2 or 3 voices ignore the spread, and with 4 the two
    // octave pairs are detuned by -25 and +25 cents.
    const Case cases[] = {
        { 2, 0, 50, { -0.5f, 0.5f } },
        { 3, 0, 20, { -0.2f, 0.0f, 0.2f } },
        { 4, 0, 30, { -0.3f, -0.1f, 0.1f, 0.3f } },
        { 2, 1, 50, { 0.0f, 12.0f } },
        { 3, 1, 50, { 0.0f, 12.0f, -12.0f } },
        { 4, 1, 25, { -0.25f, 11.75f, 0.25f, 12.25f } },
    };
    for (const auto& c : cases)
    {
        VoiceFixture f;
        f.setAttribute ("Unison Voices", c.voices);
        f.setAttribute ("Unison Mode", c.mode);
        f.setAttribute ("Unison Spread (cents)", c.spreadCents);
        f.synth->noteOn (60, 100);
        for (int layer = 0; layer < c.voices; ++layer)
            EXPECT_NEAR (f.synth->voices[layer].unisonOffset(), c.offsets[(std::size_t) layer], 1e-5f)
                << c.voices << " voices, mode " << c.mode << ", layer " << layer;
    }
}

TEST (Voice, KeytrackOffKeepsOscillatorThreeFixed)
{
    VoiceFixture f;
    f.set ("W3 Keytrack", 0);
    float low[3], high[3];
    f.play (40).oscillatorFrequencies (low);
    f.play (90).oscillatorFrequencies (high);
    EXPECT_EQ (low[2], high[2]);
    EXPECT_NEAR (low[2], 261.63f, 0.05f);
    EXPECT_NE (low[0], high[0]);
}

TEST (Voice, DriftStartsFiniteAtSampleZero)
{
    // Before any render the tick rate is unknown: a note at sample 0 must
    // still get finite drift.
    EngineFixture fresh;
    // This fixture does not load the default program, so the attributes are filled with their
    // defaults here before drift is turned up.
    std::vector<int> attributes ((std::size_t) kNumAttributes);
    for (int i = 0; i < kNumAttributes; ++i)
        attributes[(std::size_t) i] = attributeDescriptors[i]->defaultValue;
    attributes[(std::size_t) findAttributeIndex ("Oscillator Drift")] = 500;
    fresh.synth->setAttributes (attributes.data());
    fresh.synth->noteOn (69, 100);
    float hz[3];
    fresh.synth->voices[0].oscillatorFrequencies (hz);
    for (float f : hz)
        EXPECT_TRUE (std::isfinite (f));
    // Both comparisons also fail for NaN, and the upper bound rules out infinity.
    EXPECT_GT (fresh.synth->voices[0].driftSmoothers[0].coefficient, 0.0f);
    EXPECT_LT (fresh.synth->voices[0].driftSmoothers[0].coefficient, 1e-3f);
}

TEST (Voice, TheVoiceEndsAndFreesItsSlotAfterItsRelease)
{
    VoiceFixture f;
    f.set ("Release", 1);  // 50 ms
    f.play (60);
    f.render (64);
    f.synth->heldNotes[1] = 0;
    f.synth->noteOff (60, 0);
    ASSERT_TRUE (f.synth->voices[0].released);

    int frames = 0;
    // The slot is polled once per 64-frame block, which is why the tolerance below is a block plus
    // a 16-frame tick. The 512-sample fade runs at four times the host rate and so counts as 128
    // frames: 2205 + 128 = 2333.
    while (f.synth->isSlotActive (0) && frames < 44100)
    {
        f.render (64);
        frames += 64;
    }
    EXPECT_FALSE (f.synth->isSlotActive (0));
    // 50 ms of release (sustain 127) plus the 512-sample fade, within a tick.
    EXPECT_NEAR (frames, 0.050 * 44100 + 128, 64 + 16);
}

TEST (Voice, EveryParameterAtItsExtremesKeepsTheVoiceFinite)
{
    for (bool top : { false, true })
    {
        VoiceFixture f;
        for (int i = 0; i < kNumParameters; ++i)
            if (i != findParameterIndex ("MIDI Solo"))
                f.synth->setParameter (i, top ? parameterDescriptors[i]->maxValue : parameterDescriptors[i]->minValue);
        for (int note : { 0, 60, 127 })
            f.play (note);
        for (int block = 0; block < 20; ++block)
        {
            f.render (256);
            for (float sample : f.out)
                ASSERT_TRUE (std::isfinite (sample));
        }
        // Voices may have ended during the render, so just the slots still active are examined.
        for (int slot = 0; slot < kNumVoices; ++slot)
        {
            if (! f.synth->isSlotActive (slot))
                continue;
            Voice& v = f.synth->voices[slot];
            float hz[3];
            v.oscillatorFrequencies (hz);
            for (float x : hz)
                EXPECT_TRUE (std::isfinite (x));
            EXPECT_TRUE (std::isfinite (v.ampGain()));
            EXPECT_TRUE (std::isfinite (v.filterOmega()));
            EXPECT_TRUE (std::isfinite (v.filter2Omega()));
            float left, right;
            v.panGains (left, right);
            EXPECT_TRUE (std::isfinite (left) && std::isfinite (right));
        }
    }
}
