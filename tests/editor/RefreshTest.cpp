/*
 * Checks that the editor's timer callback brings the widgets in line with the processor. Typically
 * a test changes processor state as the host, the audio thread or another caller would, runs one
 * or more ticks by hand and then looks at the widgets. Some of that state is a notice which the
 * tick reads and clears: the pending program change, the replaced-lists notice, the stolen-voice
 * mark and the statistics counts. One recorder watches what reaches the host, and another notes
 * which areas of the content are painted again.
 */
#include "editor/support/EditorFixture.h"
#include "editor/support/HostRecorder.h"
#include "editor/support/RepaintRecorder.h"
#include "editor/support/WidgetLookup.h"

#include "ParameterNormalisation.h"
#include "parameters/ParameterTables.h"
#include "text/AttributeValueText.h"

#include <cmath>
#include <limits>

namespace
{

class Refresh : public EditorFixture
{
protected:
    void SetUp() override { editor = openEditor(); }

    // What the host does: a normalised value straight into the program.
    void hostSets (const char* parameter, int value)
    {
        // A fatal assertion in a helper leaves just the helper, so an unknown name is reported
        // here and the test runs on with the value unset.
        const int index = tulvo::findParameterIndex (parameter);
        ASSERT_GE (index, 0) << parameter;
        JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
        processor->setParameter (index, normalizeParameter (value, *tulvo::parameterDescriptors[index]));
        JUCE_END_IGNORE_WARNINGS_GCC_LIKE
    }

    void setAttribute (const char* attribute, int value)
    {
        const int index = tulvo::findAttributeIndex (attribute);
        ASSERT_GE (index, 0) << attribute;
        processor->setAttribute (index, value);
    }

    // Calls the timer's callback directly, so a test can count ticks exactly and does not wait for
    // the timer.
    void tick() { editor->timerCallback(); }

    std::unique_ptr<VarnelAPE> editor;
};

TEST_F (Refresh, ValuesSetOnTheProcessorReachTheirWidgetsAfterOneTickWithoutTellingTheHost)
{
    // Attached before the changes, so a notification sent while the values are being set would be
    // recorded too.
    HostRecorder host (*processor);
    hostSets ("Cutoff", 40);
    hostSets ("Filter Type", 3);
    hostSets ("W3 Keytrack", 0);
    setAttribute ("M1 Amount", -500);
    setAttribute ("Enable Chorus", 1);
    setAttribute ("Velocity Curve", 3);

    tick();

    const auto& cutoff = knobNamed (*editor, "Cutoff");
    EXPECT_EQ (cutoff.getValue(), 40.0);
    EXPECT_EQ (cutoff.valueText, processor->getParameterText (tulvo::findParameterIndex ("Cutoff")));
    EXPECT_EQ (dropdownNamed (*editor, "Filter Type").selectedIndex, 3);
    EXPECT_FALSE (buttonNamed (*editor, "W3 Keytrack").getToggleState());
    const auto& amount = sliderNamed (*editor, "M1 Amount");
    EXPECT_EQ (amount.getValue(), -500.0);
    EXPECT_EQ (amount.labelText, getAttributeValueText (tulvo::findAttributeIndex ("M1 Amount"), -500));
    EXPECT_TRUE (buttonNamed (*editor, "Enable Chorus").getToggleState());
    EXPECT_EQ (dropdownNamed (*editor, "Velocity Curve").selectedIndex, 3);

    // A refresh writes nothing back: no parameter reaches the host.
    tick();
    EXPECT_TRUE (host.calls.empty());
    EXPECT_EQ (host.displayUpdates, 0);
}

TEST_F (Refresh, TheWheelsShowWhatTheAudioThreadLastSaw)
{
    // The pitch wheel is held as a raw value with its centre at 8192, and the knob shows the
    // distance from the centre: 0 - 8192 = -8192. The modulation wheel is shown as it is.
    processor->lastPitchWheel = 0;
    processor->lastModWheel = 99;
    tick();
    EXPECT_EQ (knobNamed (*editor, "Pitch Bend").getValue(), -8192.0);
    EXPECT_EQ (knobNamed (*editor, "Modulation").getValue(), 99.0);
}

TEST_F (Refresh, OfTwoPendingProgramChangesOnlyTheLaterIsApplied)
{
    HostRecorder host (*processor);
    // The mailbox holds a single program number, with -1 for empty, so the 3 is lost as soon as
    // the 7 is written. The tick takes the number and puts -1 back.
    processor->pendingProgramChange = 3;
    processor->pendingProgramChange = 7;  // the audio thread overwrites the mailbox
    tick();

    EXPECT_EQ (processor->getCurrentProgram(), 7);
    EXPECT_EQ (processor->pendingProgramChange.load(), -1);
    EXPECT_EQ (editor->getReferences().program->dropdown.selectedIndex, 7);
    EXPECT_EQ (host.displayUpdates, 0);

    processor->setCurrentProgram (2);
    tick();
    EXPECT_EQ (processor->getCurrentProgram(), 2);  // nothing pending: nothing changes
}

TEST_F (Refresh, TheListsReplacedNoticeRefillsTheListsWithOneHostDisplayUpdate)
{
    for (int i = 0; i < VarnelAudioProcessor::kNumPrograms; ++i)
        processor->programs[(size_t) i].name = "Restored " + juce::String (i);
    // Done before the recorder is attached, so a display update caused by this call would not be
    // counted.
    processor->setCurrentProgram (5);
    HostRecorder host (*processor);

    // The first tick clears the notice, so the second must find nothing to do and the host gets
    // one display update, not two.
    processor->stateChanged = 1;
    tick();
    tick();

    const auto& programs = editor->getReferences().program->dropdown;
    ASSERT_EQ (programs.items.size(), 128);
    // The numbers shown start at 1 and have three digits: program 0 appears as 001 and program 5
    // as 006.
    EXPECT_EQ (programs.items[0], "001. Restored 0");
    EXPECT_EQ (programs.items[127], "128. Restored 127");
    EXPECT_EQ (programs.selectedIndex, 5);
    EXPECT_EQ (editor->getReferences().program->getText(), "006. Restored 5");
    EXPECT_EQ (processor->stateChanged.load(), 0);
    EXPECT_EQ (host.displayUpdates, 1);
}

TEST_F (Refresh, ARenameElsewhereReachesTheProgramList)
{
    processor->changeProgramName (0, "Renamed");
    tick();
    EXPECT_EQ (editor->getReferences().program->getText(), "001. Renamed");
    EXPECT_EQ (editor->getReferences().program->dropdown.items[0], "001. Renamed");
}

struct VisibilityCase
{
    int waveform2, waveform3, unisonVoices;
    bool osc2Noise, osc3Noise, super7;
};

class Visibility : public Refresh, public testing::WithParamInterface<VisibilityCase> {};

TEST_P (Visibility, FollowsTheWaveformsAndTheUnisonVoices)
{
    const auto& c = GetParam();
    hostSets ("Waveform 2", c.waveform2);
    hostSets ("Waveform 3", c.waveform3);
    setAttribute ("Unison Voices", c.unisonVoices);
    // Called directly, without a tick, so that this test covers the rule alone; the next one
    // covers the tick that triggers it.
    editor->updateVisibility();

    EXPECT_EQ (patchOrPanel (*editor, "Osc2Noise").isVisible(), c.osc2Noise);
    EXPECT_EQ (patchOrPanel (*editor, "Osc3Noise").isVisible(), c.osc3Noise);
    EXPECT_EQ (patchOrPanel (*editor, "Super7").isVisible(), c.super7);
    // The panning spread and the mode give way to the Super7 patch: they are visible exactly when
    // it is not.
    EXPECT_EQ (editor->getReferences().unisonPanningSpread->isVisible(), ! c.super7);
    EXPECT_EQ (editor->getReferences().unisonMode->isVisible(), ! c.super7);
}

// Waveform 5 is the noise and five unison voices select the seven-saw mode. The waveforms 4 and 6
// in the last row, and the four voices in the third, check that the values next to 5 do not open a
// patch.
INSTANTIATE_TEST_SUITE_P (Table, Visibility, testing::Values (
    VisibilityCase { 0, 0, 1, false, false, false },
    VisibilityCase { 5, 0, 1, true, false, false },
    VisibilityCase { 0, 5, 4, false, true, false },
    VisibilityCase { 5, 5, 5, true, true, true },
    VisibilityCase { 4, 6, 5, false, false, true }));

// The tick runs the visibility when it changes a list: no call of its own.
TEST_F (Refresh, APatchFollowsTheHostsWaveformAtTheTickThatChangesTheList)
{
    hostSets ("Waveform 2", 5);
    tick();
    EXPECT_TRUE (patchOrPanel (*editor, "Osc2Noise").isVisible());
    hostSets ("Waveform 2", 1);
    tick();
    EXPECT_FALSE (patchOrPanel (*editor, "Osc2Noise").isVisible());
}

struct WaveListCase
{
    int waveId;
    int shownBefore;  // the list's selection before the tick
    int expected;
};

class WaveList : public Refresh, public testing::WithParamInterface<WaveListCase> {};

TEST_P (WaveList, ShowsTheOscillatorsWave)
{
    const auto& c = GetParam();
    auto& list = dropdownNamed (*editor, "Waveform 1");
    // Items past the built-in ones and "<wave>" stand for wave-bank members.
    while (list.items.size() < 10)
        list.addItem ("BANK.MVK/W" + juce::String (list.items.size()) + ".WAV");
    list.setSelectedIndex (c.shownBefore, true);

    // Waveform 6 stands for a wave from a bank, so the tick picks the list entry by the wave id
    // and not by the waveform: id 8 selects entry 8, while id 0 falls back to entry 6.
    hostSets ("Waveform 1", 6);
    processor->programs[0].values.waveIds[0] = c.waveId;
    tick();
    EXPECT_EQ (list.selectedIndex, c.expected);
    if (c.expected <= 6)  // a member's face shows only the member's name
        EXPECT_EQ (list.getText(), list.items[c.expected]);
}

INSTANTIATE_TEST_SUITE_P (Ids, WaveList, testing::Values (
    WaveListCase { 0, 2, 6 },   // no wave chosen: "<wave>", not the first waveform
    WaveListCase { 6, 2, 6 },
    WaveListCase { 8, 2, 8 },
    WaveListCase { -1, 2, 2 },  // a failed wave keeps what was shown
    WaveListCase { 9, 0, 9 }));

TEST_F (Refresh, TheStepEditorMirrorsTheStepParameters)
{
    // The names carry the row and the step: V is row 0, M1 row 1 and M2 row 2, and steps count
    // from 0, so "A M1 31" lands in rows[1][31]. The one "A Steps" value sets all three lengths.
    hostSets ("A Steps", 12);
    hostSets ("A V03", 128);
    hostSets ("A M1 31", 77);
    hostSets ("A M2 00", 5);
    hostSets ("A Glide 07", 1);
    tick();

    const auto& steps = *editor->getArpSteps();
    EXPECT_EQ (steps.lengths, (std::array<int, 3> { 12, 12, 12 }));
    EXPECT_EQ (steps.rows[0][3], 128);
    EXPECT_EQ (steps.rows[1][31], 77);
    EXPECT_EQ (steps.rows[2][0], 5);
    EXPECT_TRUE (steps.glide[7]);
    EXPECT_FALSE (steps.glide[6]);
    EXPECT_EQ (steps.playingStep, -1);  // the arpeggiator is off
}

TEST_F (Refresh, MonitorValuesBecomeTheArcsOfTheirKnobs)
{
    // The order is that of the synth's monitor array: slot i drives the knob at place i, so the
    // two have to be changed together.
    const char* const knobs[] = { "Cutoff", "Resonance", "Drive", "Phase", "VibFreq", "F LFO Freq",
                                  "M LFO Freq", "VibDepth", "F LFO Depth", "Filter EnvMod", "Level",
                                  "W3 Level", "Unison Spread (cents)", "Cutoff 2", "Resonance 2", "Drive 2" };
    for (int i = 0; i < 16; ++i)
        processor->synth->monitor[i] = (float) i / 16.0f;
    tick();
    // Sixteenths are exact in a float, so the values can be compared without a tolerance.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ (knobNamed (*editor, knobs[i]).monitorValue, (float) i / 16.0f) << knobs[i];

    // A negative value has to reach the knob unchanged, not limited to 0.
    processor->synth->monitor[0] = -1.0f;
    tick();
    EXPECT_EQ (knobNamed (*editor, "Cutoff").monitorValue, -1.0f);
}

TEST_F (Refresh, AStolenVoiceHighlightsThePolyphonyListForTwentyTicks)
{
    const auto& face = editor->getReferences().polyphony->textButton;
    std::vector<bool> shown;
    for (int t = 0; t < 60; ++t)
    {
        // The mark is set again before each of the first thirty ticks, and each steal has to start
        // the count afresh. With a flash of twenty ticks and the last steal at tick 29, the
        // highlight lasts through tick 48, and 30 + 20 - 1 = 49 is the first tick without it.
        if (t < 30)  // a steal at every tick for a second and a half
            processor->synth->globals.voiceStolen = true;
        tick();
        shown.push_back (face.useAlternateFont);
    }

    for (int t = 0; t < 60; ++t)
        EXPECT_EQ (shown[(size_t) t], t < 30 + VarnelAPE::polyphonyFlashTicks - 1) << "tick " << t;
    EXPECT_FALSE (processor->synth->globals.voiceStolen.load());
}

TEST_F (Refresh, TheStatusLineShowsTheProcessorsMessage)
{
    processor->statusMessage = "Wave file not found: A.MVK/B.WAV";
    tick();
    EXPECT_EQ (editor->getStatusLabel().getText(), "Wave file not found: A.MVK/B.WAV");
    // An empty message has to clear the line; otherwise the old text would stay.
    processor->statusMessage = {};
    tick();
    EXPECT_EQ (editor->getStatusLabel().getText(), "");
}

TEST_F (Refresh, TheStatisticsLineCoversTheTicksSinceTheLast)
{
    // Ctrl+Q switches the statistics line on. With nothing counted yet it shows V alone.
    ASSERT_TRUE (editor->keyPressed (juce::KeyPress ('Q', juce::ModifierKeys::ctrlModifier, 0)));
    tick();
    EXPECT_EQ (editor->getStatisticsLabel().getText(), "V 0");

    auto& stats = processor->synth->globals.stats;
    // Three pairs of total and count, for A, C and T in that order: 950 / 10 = 95, 400 / 10 = 40
    // and 8120 / 10 = 812. The line shows T first, then A and C.
    const std::uint32_t counts[] = { 950, 10, 400, 10, 8120, 10 };
    for (int i = 0; i < 6; ++i)
        stats[i] = counts[i];
    tick();
    EXPECT_EQ (editor->getStatisticsLabel().getText(), "V 0 | T 812 | A 95 | C 40");

    // Read and cleared: the next tick has nothing to divide.
    tick();
    EXPECT_EQ (editor->getStatisticsLabel().getText(), "V 0");

    // 7 / 2 is cut to 3, not rounded up to 4.
    stats[4] = 7;
    stats[5] = 2;
    stats[0] = 9;
    stats[1] = 3;  // no C counts: neither A nor C shows
    tick();
    EXPECT_EQ (editor->getStatisticsLabel().getText(), "V 0 | T 3");
}

TEST_F (Refresh, TheLimiterMeterIsStoredAsTheEnableLimiterLevel)
{
    auto& button = buttonNamed (*editor, "Enable Limiter");
    // NaN is unequal to every value, itself included, so the comparison below holds only if the
    // tick writes a real number over it.
    button.level = std::numeric_limits<float>::quiet_NaN();
    tick();
    EXPECT_EQ (button.level, (float) processor->getLimiterMeter());
    EXPECT_FALSE (std::isnan (button.level));
}

// Built on the plain fixture and not on Refresh, whose SetUp opens the editor at once: the size
// has to be stored before that.
class RefreshRepaints : public EditorFixture, public testing::WithParamInterface<const char*> {};

// Audio running, nothing changing: once the panel shows the program, a tick
// repaints nothing at all; a value the host changes repaints its knob only.
TEST_P (RefreshRepaints, OnlyWhatChanged)
{
    settings().setValue ("GUISize", GetParam());
    const auto editor = openEditor();
    processor->prepareToPlay (44100.0, 256);
    juce::AudioBuffer<float> audio (2, 256);
    juce::MidiBuffer midi;
    auto block = [&] {
        midi.clear();
        processor->processBlock (audio, midi);
    };

    // The first ticks may paint while the widgets catch up with the program, so they run before
    // the recorder is attached.
    for (int i = 0; i < 4; ++i)
    {
        block();
        editor->timerCallback();
    }

    auto& repaints = RepaintRecorder::attachTo (editor->getContent());
    repaints.clear();
    for (int i = 0; i < 20; ++i)
    {
        block();
        editor->timerCallback();
    }
    EXPECT_TRUE (repaints.nothing()) << repaints.areas.size() << " repaints, the first at "
                                     << (repaints.areas.empty() ? juce::String() : repaints.areas[0].toString());

    const int index = tulvo::findParameterIndex ("Resonance");
    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
    processor->setParameter (index, normalizeParameter (90, *tulvo::parameterDescriptors[index]));
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE
    editor->timerCallback();

    auto& resonance = knobNamed (*editor, "Resonance");
    // The recorded areas are compared in the content's coordinates, so the knob's bounds are
    // converted to those first.
    const auto knob = editor->getContent().getLocalArea (&resonance, resonance.getLocalBounds());
    // Without this check the loop below would pass on an empty list.
    ASSERT_FALSE (repaints.areas.empty());
    EXPECT_FALSE (repaints.wholeComponent);
    for (const auto& area : repaints.areas)
        EXPECT_TRUE (knob.contains (area)) << area.toString() << " outside " << knob.toString();
}

INSTANTIATE_TEST_SUITE_P (Sizes, RefreshRepaints, testing::Values ("100", "200"));

} // namespace
