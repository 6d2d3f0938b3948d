/*
 * Checks how a flat array of attribute integers becomes the engine's global state when it is
 * handed to setAttributes. A test takes the full set of defaults, overwrites the entries it cares
 * about by name, passes the array to the engine and reads the result from the globals or the
 * voices. The engine sees nothing until setAttributes runs, so the overwriting must come first.
 * The last test shows that a lowered voice limit acts at once on voices that are already playing.
 */
#include "engine/support/EngineTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

using namespace tulvo;
using testing_support::EngineFixture;

namespace
{

// Starts from the descriptors' own defaults, so an entry that a test leaves alone has the table's
// value and not zero. Some expectations rest on this, such as the filter that is on without being
// set.
std::array<int, kNumAttributes> defaultAttributes()
{
    std::array<int, kNumAttributes> values {};
    for (int i = 0; i < kNumAttributes; ++i)
        values[(std::size_t) i] = attributeDescriptors[i]->defaultValue;
    return values;
}

// Returns a reference into the caller's array, so assigning to the result edits that array in
// place. The name must be one that findAttributeIndex knows, because its result is used directly
// as the index.
int& attribute (std::array<int, kNumAttributes>& values, const char* name)
{
    return values[(std::size_t) findAttributeIndex (name)];
}

} // namespace

TEST (SynthAttributes, UnisonCountSevenSawAndPans)
{
    struct Case
    {
        int voices, mode, panSpread;
        int count;
        bool sevenSaw;
        std::vector<float> pans;
    };
    // Mode 0 spreads the layers evenly between -panSpread / 100 and +panSpread / 100: four layers
    // at 30 lie 0.2 apart, at -0.3, -0.1, 0.1 and 0.3. Mode 1 puts four layers at 50 in two pairs,
    // at -0.5 and 0.5, and keeps two or three layers in the centre. A voice setting of 5 is a
    // special case: it turns sevenSaw on and leaves one centred layer.
    const Case cases[] = {
        { 1, 0, 100, 1, false, { 0.0f } },
        { 2, 0, 100, 2, false, { -1.0f, 1.0f } },
        { 3, 0, 50, 3, false, { -0.5f, 0.0f, 0.5f } },
        { 3, 1, 50, 3, false, { 0.0f, 0.0f, 0.0f } },
        { 4, 0, 30, 4, false, { -0.3f, -0.1f, 0.1f, 0.3f } },
        { 4, 1, 50, 4, false, { -0.5f, -0.5f, 0.5f, 0.5f } },
        { 2, 1, 80, 2, false, { 0.0f, 0.0f } },
        { 5, 0, 100, 1, true, { 0.0f } },
    };

    for (const auto& c : cases)
    {
        EngineFixture f;
        auto values = defaultAttributes();
        attribute (values, "Unison Voices") = c.voices;
        attribute (values, "Unison Mode") = c.mode;
        attribute (values, "Unison Panning Spread") = c.panSpread;
        f.synth->setAttributes (values.data());

        SCOPED_TRACE (testing::Message() << c.voices << " voices, mode " << c.mode);
        EXPECT_EQ (f.synth->globals.unisonCount, c.count);
        EXPECT_EQ (f.synth->globals.sevenSaw, c.sevenSaw);
        for (std::size_t i = 0; i < c.pans.size(); ++i)
            EXPECT_NEAR (f.synth->globals.unisonPan[i], c.pans[i], 1e-6f) << i;
    }
}

TEST (SynthAttributes, PansBeyondTheLayerCountKeepTheirValues)
{
    EngineFixture f;
    auto values = defaultAttributes();
    attribute (values, "Unison Voices") = 4;
    attribute (values, "Unison Panning Spread") = 60;
    f.synth->setAttributes (values.data());
    // The first call gave -0.6, -0.2, 0.2 and 0.6. With two layers at 20, only the first two
    // entries are rewritten, so index 1 moves from -0.2 to 0.2.
    attribute (values, "Unison Voices") = 2;
    attribute (values, "Unison Panning Spread") = 20;
    f.synth->setAttributes (values.data());

    EXPECT_NEAR (f.synth->globals.unisonPan[0], -0.2f, 1e-6f);
    EXPECT_NEAR (f.synth->globals.unisonPan[1], 0.2f, 1e-6f);
    EXPECT_NEAR (f.synth->globals.unisonPan[2], 0.2f, 1e-6f);  // left from the four-layer setting
    EXPECT_NEAR (f.synth->globals.unisonPan[3], 0.6f, 1e-6f);
}

TEST (SynthAttributes, FieldsTakeTheirValues)
{
    EngineFixture f;
    auto values = defaultAttributes();
    attribute (values, "Velocity Curve") = 3;
    attribute (values, "Pitch Wheel Range Up") = 12;
    attribute (values, "Pitch Wheel Range Down") = 7;
    attribute (values, "Filter Drive (dB)") = -9;
    attribute (values, "Unison Spread (cents)") = 5;
    attribute (values, "Oscillator Drift") = 500;
    attribute (values, "Oscillator Leakage") = 33;
    attribute (values, "Enable Chorus") = 1;
    attribute (values, "Enable Limiter") = 0;
    attribute (values, "Enable Filter 2") = 1;
    attribute (values, "Enable Distortion") = 1;
    attribute (values, "F2 Release Shape") = 2;
    attribute (values, "M3 Dst") = 7;
    attribute (values, "M3 Amount") = -1000;
    f.synth->setAttributes (values.data());

    const SynthGlobals& g = f.synth->globals;
    EXPECT_EQ (g.velocityCurve, 3);
    EXPECT_EQ (g.pitchWheelRangeUp, 12.0f);
    EXPECT_EQ (g.pitchWheelRangeDown, 7.0f);
    EXPECT_EQ (g.filterDriveDb, -9.0f);
    // The field holds the attribute divided by 100, so 5 cents become 0.05.
    EXPECT_FLOAT_EQ (g.unisonSpread, 0.05f);
    EXPECT_EQ (g.oscillatorDrift, 500);
    EXPECT_EQ (g.oscillatorLeakage, 33);
    EXPECT_TRUE (g.enableChorus);
    EXPECT_FALSE (g.enableLimiter);
    EXPECT_TRUE (g.enableFilter);  // default on
    EXPECT_TRUE (g.enableFilter2);
    EXPECT_TRUE (g.enableDistortion);
    EXPECT_TRUE (g.dcBlocker);
    EXPECT_EQ (g.envelopeShapes[0], 1);
    EXPECT_EQ (g.envelopeShapes[11], 2);
    // Rows count from zero, so M3 is row 2. Column 0 holds the destination and column 3 the
    // amount.
    EXPECT_EQ (g.modMatrix[2][0], 7);
    EXPECT_EQ (g.modMatrix[2][3], -1000);
}

TEST (SynthAttributes, OnlySlotsWithAnAmountMarkTheirSources)
{
    EngineFixture f;
    auto values = defaultAttributes();
    attribute (values, "M1 Src 1") = 4;
    attribute (values, "M1 Src 2") = 9;  // amount 0: marks nothing
    attribute (values, "M2 Src 1") = 6;
    attribute (values, "M2 Src 2") = 11;
    attribute (values, "M2 Amount") = 1;
    attribute (values, "M8 Src 1") = 6;
    // A negative amount puts a slot in use just as a positive one does.
    attribute (values, "M8 Amount") = -5;
    f.synth->setAttributes (values.data());

    std::vector<int> used;
    for (int s = 0; s < kNumModSources; ++s)
        if (f.synth->globals.modSourceUsed[s])
            used.push_back (s);
    EXPECT_EQ (used, (std::vector<int> { 0, 6, 11 }));  // M8's empty second source is 0
}

TEST (SynthAttributes, LoweredPolyphonyFadesReleasedVoicesFirstThenTheOldest)
{
    EngineFixture f;
    Synth& synth = *f.synth;
    std::vector<float> out (64);

    // Ten voices started one host frame apart; slots 6 and 2 released, 6 first.
    for (int slot = 0; slot < 10; ++slot)
    {
        f.start (slot, 50 + slot);
        // Moves the clock on between starts, so that the voices differ in age and slot 0 is the
        // oldest.
        synth.render (out.data(), 1);
    }
    for (int slot : { 6, 2 })
    {
        synth.voices[slot].released = true;
        // The render that follows advances the clock, so slot 2 gets a later stamp than slot 6 and
        // the release order is defined.
        synth.voices[slot].releaseStamp = synth.globals.sampleClock;
        synth.render (out.data(), 1);
    }

    auto values = defaultAttributes();
    attribute (values, "Polyphony") = 4;
    // Cleared first, so that the flag checked below must have been set by setAttributes.
    synth.globals.voiceStolen = false;
    synth.setAttributes (values.data());

    std::vector<int> fading;
    for (int slot = 0; slot < 10; ++slot)
        if (synth.voices[slot].fading)
            fading.push_back (slot);
    // Ten voices against a limit of 4 leave six to fade: the released 6 and 2, then the oldest
    // held ones, 0, 1, 3 and 4. Fading voices drop out of countVoices, which leaves 10 - 6 = 4.
    EXPECT_EQ (fading, (std::vector<int> { 0, 1, 2, 3, 4, 6 }));
    EXPECT_EQ (synth.countVoices(), 4);
    EXPECT_TRUE (synth.globals.voiceStolen);

    // Raising it again revives nothing.
    attribute (values, "Polyphony") = 32;
    synth.setAttributes (values.data());
    EXPECT_EQ (synth.countVoices(), 4);
}
