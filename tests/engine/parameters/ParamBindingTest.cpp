/*
 * Checks how host parameters are bound to the engine: each index has one binding with a voice,
 * synth or ranged setter, and optionally a function that makes its display text. The tests look
 * bindings up by name, or replace a setter with a recorder and send values through setParameter.
 * Voice setters run for each voice in use, and the stored value is handed to later voices by
 * applyVoiceParameters. The recorders write to lists shared by the whole file, so a test clears
 * its list before the step it wants to observe.
 */
#include "engine/support/EngineTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

#include <vector>

using namespace tulvo;
using testing_support::EngineFixture;

namespace
{

// Compares the voice by address, so two voices with equal contents still count as different
// receivers.
struct VoiceCall
{
    const Voice* voice;
    int value;
    bool operator== (const VoiceCall& o) const { return voice == o.voice && value == o.value; }
};

std::vector<VoiceCall> voiceCalls;
// A setter gets only the voice and the value, with no place for a test's own data, so the calls
// are collected in a list at file scope.
void recordVoiceSetter (Voice& voice, int value) { voiceCalls.push_back ({ &voice, value }); }

std::vector<std::pair<int, int>> rangedCalls;
// The synth is ignored; what matters is which index a setter shared by a whole range is given.
void recordRangedSetter (Synth&, int index, int value) { rangedCalls.emplace_back (index, value); }

// The name must exist. An unknown one gives index -1, which the cast would turn into a huge
// subscript.
const ParamBinding& bindingOf (const Synth& synth, const char* name)
{
    return *synth.globals.bindings[(std::size_t) findParameterIndex (name)];
}

} // namespace

TEST (ParamBinding, EveryHostParameterHasExactlyOneBindingOfTheRightKind)
{
    EngineFixture f;
    int voiceBindings = 0, engineBindings = 0, rangedBindings = 0;

    ASSERT_EQ (f.synth->globals.bindings.size(), (std::size_t) kNumParameters);
    for (int i = 0; i < kNumParameters; ++i)
    {
        const ParamBinding* b = f.synth->globals.bindings[(std::size_t) i].get();
        ASSERT_NE (b, nullptr) << i;
        EXPECT_EQ (b->index, i);
        // -1 means that no value has arrived yet, which keeps it apart from a real 0.
        EXPECT_EQ (b->value, -1);
        // Each comparison counts as 0 or 1, so a sum of 1 rules out both a missing setter and a
        // second one.
        const int kinds = (b->voiceSetter != nullptr) + (b->synthSetter != nullptr) + (b->rangedSetter != nullptr);
        EXPECT_EQ (kinds, 1) << parameterDescriptors[i]->name;
        voiceBindings += b->voiceSetter != nullptr;
        engineBindings += b->synthSetter != nullptr;
        rangedBindings += b->rangedSetter != nullptr;
    }

    // The three counts add up to 246, one for each host parameter. The 140 ranged ones are four
    // arpeggiator runs of 32 (velocity, M1, M2 and glide) and the 12 key tunings.
    EXPECT_EQ (voiceBindings, 54);
    EXPECT_EQ (engineBindings, 52);
    EXPECT_EQ (rangedBindings, 140);
}

TEST (ParamBinding, KindsOfSampleRows)
{
    EngineFixture f;
    const Synth& s = *f.synth;
    for (const char* name : { "Phase", "Cutoff", "Attack", "VibDepth", "M LFO Decay", "Kbd. Track 2", "M LFO Fade-in" })
        EXPECT_NE (bindingOf (s, name).voiceSetter, nullptr) << name;
    for (const char* name : { "Mode", "W3 Keytrack", "F LFO Freq", "VibMode", "A Enabled", "MIDI Solo", "Filter Alt 2", "Portamento Mode" })
        EXPECT_NE (bindingOf (s, name).synthSetter, nullptr) << name;
    for (const char* name : { "A V00", "A V31", "A M1 00", "A M2 31", "Tuning C", "Tuning B", "A Glide 00", "A Glide 31" })
        EXPECT_NE (bindingOf (s, name).rangedSetter, nullptr) << name;

    // Both modulation lanes share one setter; the glide flags and the
    // velocity lane have their own runs.
    EXPECT_EQ (bindingOf (s, "A M1 05").rangedSetter, bindingOf (s, "A M2 05").rangedSetter);
    // The M2 run starts at 160, so step 05 is 165; its M1 partner is 133.
    EXPECT_EQ (bindingOf (s, "A M2 05").index, 165);
}

TEST (ParamBinding, SharedTextsAreTheSameFunction)
{
    EngineFixture f;
    const Synth& s = *f.synth;
    const std::pair<const char*, const char*> shared[] = {
        { "Waveform 3", "Waveform 1" }, { "Combine 2", "Combine" }, { "Semitones", "Transpose" },
        { "W3 Finetune", "Global Finetune" }, { "Release", "Decay" }, { "Filter Release 2", "Attack" },
        { "M LFO Delay", "Portamento" }, { "Distortion Tone", "Filter EnvMod" }, { "Tuning G#", "Global Finetune" },
        { "VibMode", "F LFO Mode" }, { "Delay Right", "Delay Left" }, { "Shape 2", "Shape" },
    };
    // Compares the functions themselves, so two separate functions giving equal texts would fail.
    for (const auto& [user, owner] : shared)
        EXPECT_EQ (bindingOf (s, user).textFunction, bindingOf (s, owner).textFunction) << user;

    EXPECT_NE (bindingOf (s, "Decay").textFunction, bindingOf (s, "Attack").textFunction);
    // A parameter may have no text function; its text is then empty for a valid index too.
    EXPECT_EQ (bindingOf (s, "Phase").textFunction, nullptr);
    EXPECT_EQ (s.getParameterText (findParameterIndex ("Phase"), 64), "");
    EXPECT_EQ (s.getParameterText (findParameterIndex ("Waveform 3"), 3), "sine");
}

TEST (ParamBinding, OutOfRangeIndicesChangeNothing)
{
    EngineFixture f;
    Synth& synth = *f.synth;
    // A voice has to be in use, or the recorder would stay silent even if a bad index reached
    // Cutoff.
    f.start (0, 60);
    synth.bindVoiceParameter (findParameterIndex ("Cutoff"), recordVoiceSetter, nullptr);
    voiceCalls.clear();

    // 246 and 247 have descriptors, Note and Velocity, but no binding, so they must behave like
    // any other index outside the list.
    for (int index : { 246, 247, 300, -1, -1000 })
    {
        synth.setParameter (index, 5);
        EXPECT_EQ (synth.getParameterText (index, 5), "");
    }
    EXPECT_TRUE (voiceCalls.empty());

    // Binding outside the list is refused instead of writing before or past it.
    synth.bindVoiceParameter (-1, recordVoiceSetter, nullptr);
    synth.bindSynthParameter (-1, nullptr, nullptr);
    synth.bindParameterRange (-3, 5, recordRangedSetter, nullptr);
    synth.bindParameterRange (240, 10, recordRangedSetter, nullptr);
    EXPECT_EQ (synth.globals.bindings.size(), (std::size_t) kNumParameters);
    // The refused range would have covered 240 to 249, while the list ends at 245. Index 240 still
    // has the glide setter, so the range is turned down as a whole and not cut to the part that
    // fits.
    EXPECT_EQ (synth.globals.bindings[240]->rangedSetter, bindingOf (synth, "A Glide 00").rangedSetter);
}

TEST (ParamBinding, VoiceParametersReachEveryVoiceInUseAndEveryNewOne)
{
    EngineFixture f;
    Synth& synth = *f.synth;
    const int cutoff = findParameterIndex ("Cutoff");
    synth.bindVoiceParameter (cutoff, recordVoiceSetter, nullptr);

    Voice& held = f.start (2, 60);
    Voice& released = f.start (7, 62);
    // Marked by hand, to have a voice that is in use but no longer held.
    released.released = true;
    Voice& fading = f.start (40, 64);
    std::vector<float> out (64);
    synth.render (out.data(), 4);
    synth.killVoice (40);
    ASSERT_TRUE (fading.fading);

    // Before a first value arrives, a new voice receives nothing for it.
    voiceCalls.clear();
    // Voice 11 was not started. Cutoff has its recorder but still no value, so there is nothing to
    // hand over.
    synth.applyVoiceParameters (synth.voices[11]);
    EXPECT_TRUE (voiceCalls.empty());

    synth.setParameter (cutoff, 90);
    // The calls must come in this order, slots 2, 7 and 40, and a voice that is released or fading
    // out is still served.
    EXPECT_EQ (voiceCalls, (std::vector<VoiceCall> { { &held, 90 }, { &released, 90 }, { &fading, 90 } }));

    // The same value again still runs the setters.
    voiceCalls.clear();
    synth.setParameter (cutoff, 90);
    EXPECT_EQ (voiceCalls.size(), 3u);

    voiceCalls.clear();
    Voice& later = f.start (12, 67);
    synth.applyVoiceParameters (later);
    // Exactly one call is expected, so the stored 90 reaches the new voice through
    // applyVoiceParameters and not already when the fixture starts it.
    EXPECT_EQ (voiceCalls, (std::vector<VoiceCall> { { &later, 90 } }));
}

TEST (ParamBinding, RangedSettersReceiveTheirIndex)
{
    EngineFixture f;
    Synth& synth = *f.synth;
    synth.setParameter (findParameterIndex ("Tuning E"), 70);
    // 50 is the centre and each unit is a hundredth, so 70 gives (70 - 50) / 100 = 0.2. E is the
    // fifth key counted from C, index 4, and its neighbour stays at 0.
    EXPECT_FLOAT_EQ (synth.globals.keyTuning[4], 0.2f);
    EXPECT_FLOAT_EQ (synth.globals.keyTuning[3], 0.0f);

    synth.bindParameterRange (findParameterIndex ("A M1 00"), 64, recordRangedSetter, nullptr);
    rangedCalls.clear();
    synth.setParameter (findParameterIndex ("A M2 05"), 33);
    synth.setParameter (findParameterIndex ("A M1 05"), 34);
    // The setter is given the parameter's own index, 165 and 133, not its place within the bound
    // range, which would be 37 and 5.
    EXPECT_EQ (rangedCalls, (std::vector<std::pair<int, int>> { { 165, 33 }, { 133, 34 } }));
}

TEST (ParamBinding, EngineSettingsAreStored)
{
    EngineFixture f;
    Synth& synth = *f.synth;
    const auto set = [&] (const char* name, int value) { synth.setParameter (findParameterIndex (name), value); };

    set ("Mode", 5);
    // One value sets two fields: 5 is stored as mode 2 with variant 1.
    EXPECT_EQ (synth.globals.polyMode, 2);
    EXPECT_EQ (synth.globals.modeVariant, 1);
    set ("Transpose", 52);
    EXPECT_EQ (synth.globals.transpose, -12);
    set ("Global Finetune", 100);
    // 100 is 50 above the centre and means 50 cents up, about 452.9 Hz. The centre must give back
    // exactly 440.
    EXPECT_NEAR (synth.globals.tuning, 440.0f * std::pow (2.0f, 50.0f / 1200.0f), 0.01f);
    set ("Global Finetune", 50);
    EXPECT_EQ (synth.globals.tuning, 440.0f);
    set ("Waveform 3", 4);
    EXPECT_EQ (synth.globals.waveform[2], 4);
    set ("W3 Keytrack", 1);
    EXPECT_TRUE (synth.globals.w3Keytrack);
    set ("A Enabled", 1);
    EXPECT_TRUE (synth.arpEnabled);
    set ("Delay Sync", 1);
    EXPECT_TRUE (synth.delaySync);
    // With sync on, the text of a delay time is a note value instead of a time.
    EXPECT_EQ (synth.getParameterText (findParameterIndex ("Delay Left"), 0), "0.5");
}

TEST (ParamBinding, LfoModesNotifyTheHostOfTheirRateParameter)
{
    EngineFixture f;
    Synth& synth = *f.synth;
    for (const char* mode : { "F LFO Mode", "F2 LFO Mode", "VibMode", "M LFO Mode" })
        synth.setParameter (findParameterIndex (mode), 3);

    // Each mode reports the index of its rate parameter, not its own, and in the order of the
    // calls; 33 is F LFO Freq. The text of the rate depends on the mode, so a host that shows it
    // has to read it again.
    EXPECT_EQ (f.host.notified, (std::vector<int> { 33, 123, 39, 49 }));
    EXPECT_EQ (synth.globals.lfoModes[0], 3);
    EXPECT_EQ (synth.getParameterText (findParameterIndex ("F LFO Freq"), 0), "off");
    EXPECT_EQ (synth.getParameterText (findParameterIndex ("F LFO Freq"), 5), "5");

    // The rate value stays 0 and only the mode changes, yet the text goes from "off" to a
    // frequency.
    synth.setParameter (findParameterIndex ("F LFO Mode"), 2);
    EXPECT_EQ (synth.getParameterText (findParameterIndex ("F LFO Freq"), 0), "0.10 Hz");
}
