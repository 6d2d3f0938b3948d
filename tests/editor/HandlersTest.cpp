/*
 * Drives an open editor's widgets with made-up clicks, drags, menu choices and key presses, then
 * checks what reached the processor, the recorded host calls and the other widgets. The tests
 * share one fixture, which opens an editor on the processor before each test and reads values back
 * from the processor by name. Some tests send mouse events to a widget; others set a widget's
 * state silently and call the editor's handler themselves. Where a change shows only after a
 * refresh, the test calls timerCallback by hand. Parameterized suites run the same steps over
 * tables of inputs and expected results.
 */
#include "editor/support/EditorFixture.h"
#include "editor/support/HostRecorder.h"
#include "editor/support/RepaintRecorder.h"
#include "editor/support/WidgetLookup.h"
#include "editor/widgets/support/WidgetTestSupport.h"

#include "parameters/ParameterTables.h"
#include "text/AttributeValueText.h"

#include <algorithm>
#include <map>

using namespace widgettest;

namespace
{

// Reads go to the processor and not to the widgets, so a check on a value proves that the handler
// stored it, not merely that the widget moved.
class Handlers : public EditorFixture
{
protected:
    void SetUp() override { editor = openEditor(); }

    int attribute (const char* name) const { return processor->getAttribute (tulvo::findAttributeIndex (name)); }
    int parameter (const char* name) const { return processor->getParameterInt (tulvo::findParameterIndex (name)); }

    // What a choice in the drop-down's menu does.
    static void choose (VarnelDropdown& list, int index) { list.applyMenuResult (index + 1); }

    // Being a member of the derived fixture, it is destroyed before the members of EditorFixture,
    // so the editor never outlives the processor it refers to. Tests that replace the processor or
    // build another editor reset it first.
    std::unique_ptr<VarnelAPE> editor;
};

// Two separate drags go into one press and release, so a handler that opened a gesture for each
// movement would put a begin or an end among the middle calls and fail the loop.
TEST_F (Handlers, TurningAKnobSendsTheHostOneGestureOfChanges)
{
    HostRecorder host (*processor);
    auto& knob = knobNamed (*editor, "Resonance");
    const int index = tulvo::findParameterIndex ("Resonance");
    const juce::Point<float> start { 25.0f, 20.0f };

    press (knob, start, leftButton);
    drag (knob, start, start.translated (0.0f, -30.0f), leftButton);
    drag (knob, start, start.translated (0.0f, -60.0f), leftButton);
    release (knob, start, start.translated (0.0f, -60.0f), leftButton);

    // The least that can pass is begin, one set and end. The assertion also keeps front and back
    // from being called on an empty list.
    ASSERT_GE (host.calls.size(), 3u);
    EXPECT_EQ (host.calls.front(), (HostRecorder::Call { HostRecorder::Kind::begin, index }));
    EXPECT_EQ (host.calls.back(), (HostRecorder::Call { HostRecorder::Kind::end, index }));
    // Checks everything between the first and last call. Written as i + 1 < size, the bound can't
    // wrap round as size() - 1 would on an empty list.
    for (size_t i = 1; i + 1 < host.calls.size(); ++i)
        EXPECT_EQ (host.calls[i], (HostRecorder::Call { HostRecorder::Kind::set, index }));

    EXPECT_GT (parameter ("Resonance"), 0);
    // The stored value, the knob and its text have to agree once the drag is over, as the knob's
    // own value may carry a fraction that the integer parameter drops.
    EXPECT_EQ (parameter ("Resonance"), (int) knob.getValue());
    EXPECT_EQ (knob.valueText, processor->getParameterText (index));
}

TEST_F (Handlers, TurningAKnobRepaintsThatKnobOnly)
{
    // One tick before recording lets a refresh that is due after opening happen now, so its
    // repaints aren't counted against the knob.
    editor->timerCallback();
    auto& knob = knobNamed (*editor, "Cutoff");
    auto& repaints = RepaintRecorder::attachTo (editor->getContent());
    repaints.clear();

    const juce::Point<float> start { 25.0f, 20.0f };
    press (knob, start, leftButton);
    drag (knob, start, start.translated (0.0f, 40.0f), leftButton);
    release (knob, start, start.translated (0.0f, 40.0f), leftButton);
    // The tick after the gesture belongs to the test: a timer refresh that repainted more than the
    // moved knob would be recorded too.
    editor->timerCallback();

    // The recorder sits on the content component, so the knob's bounds are converted to that
    // component's coordinates before the areas are compared.
    const auto area = editor->getContent().getLocalArea (&knob, knob.getLocalBounds());
    // Without this an editor that repainted nothing would pass, since the loop below would have no
    // area to check.
    ASSERT_FALSE (repaints.areas.empty());
    EXPECT_FALSE (repaints.wholeComponent);
    for (const auto& a : repaints.areas)
        EXPECT_TRUE (area.contains (a)) << a.toString() << " outside " << area.toString();
}

// The recorder lives through all three kinds of control, so the single check at the end covers the
// attribute slider, the pitch wheel and the modulation wheel together.
TEST_F (Handlers, AttributesAndWheelsSendNothingToTheHost)
{
    HostRecorder host (*processor);
    auto& amount = sliderNamed (*editor, "M1 Amount");
    editor->sliderDragStarted (&amount);
    // A synchronous notification runs the listeners before setValue returns, so the results can be
    // read on the next line without a message loop.
    amount.setValue (-250.0, juce::sendNotificationSync);
    editor->sliderDragEnded (&amount);
    EXPECT_EQ (attribute ("M1 Amount"), -250);
    EXPECT_EQ (amount.labelText, getAttributeValueText (tulvo::findAttributeIndex ("M1 Amount"), -250));

    auto& pitch = knobNamed (*editor, "Pitch Bend");
    // The knob is centred on zero, while the value sent is unsigned and 8192 higher: -8192 gives
    // 0, 0 gives 8192 and 8191 gives 16383. Zero comes last, so the centre is reached by a real
    // change.
    const struct { double value; int sent; } bends[] = { { -8192, 0 }, { 8191, 16383 }, { 0, 8192 } };
    for (const auto& b : bends)
    {
        pitch.setValue (b.value, juce::sendNotificationSync);
        EXPECT_EQ (processor->pendingPitchWheel.load(), b.sent) << b.value;
    }
    knobNamed (*editor, "Modulation").setValue (127.0, juce::sendNotificationSync);
    EXPECT_EQ (processor->pendingModWheel.load(), 127);

    EXPECT_TRUE (host.calls.empty());
}

// One choice in one of the two range lists, with the ranges expected in both afterwards.
struct LinkCase
{
    bool link;
    bool chooseUp;  // else Down
    // Serves as list index and as range, since these lists start at 0: entry 12 stores 12.
    int index;
    int up, down;
};

class PitchLink : public Handlers, public testing::WithParamInterface<LinkCase> {};

// Attributes and lists are both checked, because the list that wasn't touched has to be moved by
// the handler as well. Both ranges start at 2, which is why an unlinked choice leaves 2 on the
// other side.
TEST_P (PitchLink, TheRangesFollowEachOtherOnlyWhileLinked)
{
    const auto& c = GetParam();
    processor->setAttribute (tulvo::findAttributeIndex ("Enable Pitch Range Link"), c.link ? 1 : 0);
    const auto& r = editor->getReferences();
    choose (c.chooseUp ? *r.pitchWheelRangeUp : *r.pitchWheelRangeDown, c.index);

    EXPECT_EQ (attribute ("Pitch Wheel Range Up"), c.up);
    EXPECT_EQ (attribute ("Pitch Wheel Range Down"), c.down);
    EXPECT_EQ (r.pitchWheelRangeUp->selectedIndex, c.up);
    EXPECT_EQ (r.pitchWheelRangeDown->selectedIndex, c.down);
}

// With the link off, choosing 12 for Up gives 12 and 2; with it on, 12 and 12. Choosing 7 for Down
// while linked shows that copying works in that direction too. The last case picks the value
// already set.
INSTANTIATE_TEST_SUITE_P (Table, PitchLink, testing::Values (
    LinkCase { false, true, 12, 12, 2 },
    LinkCase { true, true, 12, 12, 12 },
    LinkCase { true, false, 7, 7, 7 },
    LinkCase { false, false, 0, 2, 0 },
    LinkCase { true, true, 2, 2, 2 }));

// The ranges are made to differ first, 9 against 2, so the copy can be seen and its direction is
// certain: Down takes 9, and Up doesn't fall back to 2.
TEST_F (Handlers, SwitchingTheLinkOnCopiesUpIntoDown)
{
    const auto& r = editor->getReferences();
    choose (*r.pitchWheelRangeUp, 9);
    EXPECT_EQ (attribute ("Pitch Wheel Range Down"), 2);

    auto& link = buttonNamed (*editor, "Enable Pitch Range Link");
    // The state is changed silently, so the handler runs just once, through the explicit call
    // below.
    link.setToggleState (true, juce::dontSendNotification);
    editor->buttonClicked (&link);
    EXPECT_EQ (attribute ("Enable Pitch Range Link"), 1);
    EXPECT_EQ (attribute ("Pitch Wheel Range Down"), 9);
    EXPECT_EQ (r.pitchWheelRangeDown->selectedIndex, 9);
}

// Entries 0 to 5 are stored as the parameter itself. From 6 on the entry is a wave: the parameter
// stays at 6 and the wave id holds the list index. Entry 8 therefore gives parameter 6 and id 8.
TEST_F (Handlers, WaveformChoiceSetsTheParameterAndTheWave)
{
    auto& list = dropdownNamed (*editor, "Waveform 2");
    // Tops the list up to nine entries, so that index 8 exists whatever waves the list was filled
    // with.
    while (list.items.size() < 9)
        list.addItem ("BANK.MVK/W" + juce::String (list.items.size()) + ".WAV");

    choose (list, 8);
    EXPECT_EQ (parameter ("Waveform 2"), 6);
    EXPECT_EQ (processor->programs[0].values.waveIds[1], 8);

    // Going back to a built-in waveform has to clear the wave id to 0 and, for entry 5, show the
    // noise panel.
    choose (list, 5);
    EXPECT_EQ (parameter ("Waveform 2"), 5);
    EXPECT_EQ (processor->programs[0].values.waveIds[1], 0);
    EXPECT_TRUE (patchOrPanel (*editor, "Osc2Noise").isVisible());

    // Entry 6 is the first wave, the edge between the two cases: parameter and id are both 6, and
    // the noise panel goes away again.
    choose (list, 6);
    EXPECT_EQ (parameter ("Waveform 2"), 6);
    EXPECT_EQ (processor->programs[0].values.waveIds[1], 6);
    EXPECT_FALSE (patchOrPanel (*editor, "Osc2Noise").isVisible());
}

// The stored value is the parameter's or attribute's minimum plus the list index. Filter Type
// starts at 0, so entry 4 stores 4; Polyphony and Unison Voices start at 1, so entry 0 stores 1
// and entry 4 stores 5.
TEST_F (Handlers, OtherListsSetTheirParameterOrAttributeFromTheMinimum)
{
    choose (dropdownNamed (*editor, "Filter Type"), 4);
    EXPECT_EQ (parameter ("Filter Type"), 4);
    choose (dropdownNamed (*editor, "Polyphony"), 0);
    EXPECT_EQ (attribute ("Polyphony"), 1);

    choose (dropdownNamed (*editor, "Unison Voices"), 4);
    EXPECT_EQ (attribute ("Unison Voices"), 5);
    // The voice count also decides what is visible: at five voices the Super7 panel replaces the
    // unison mode list.
    EXPECT_TRUE (patchOrPanel (*editor, "Super7").isVisible());
    EXPECT_FALSE (editor->getReferences().unisonMode->isVisible());
}

// A button to select and the panels that should then be visible. The delay has no entry among the
// panels checked, so its case expects just the filter panel.
struct PanelCase
{
    const char* button;
    std::vector<const char*> shown;  // of chorus, limiter, distortion, filter1, filter2
};

class Panels : public Handlers, public testing::WithParamInterface<PanelCase> {};

// A press on a button that isn't selected yet only selects it; on the selected one it would switch
// the effect. The test therefore moves the selection away first where the button asked for is
// selected from the start, as Enable Delay and Enable Filter are.
TEST_P (Panels, SelectingAnEnableShowsItsPanelAndLeavesEveryEffectAsItWas)
{
    const auto& c = GetParam();
    const char* const enables[] = { "Enable Delay", "Enable Chorus", "Enable Limiter", "Enable Distortion",
                                    "Enable Filter", "Enable Filter 2" };
    std::map<juce::String, bool> before;
    // Taken before any press, so the preparing presses below are held to the same rule of changing
    // no effect.
    for (const char* name : enables)
        before[name] = buttonNamed (*editor, name).getToggleState();

    // Start from a selection other than the one asked for.
    if (juce::String (c.button) == "Enable Delay")
        press (buttonNamed (*editor, "Enable Limiter"), { 2.0f, 2.0f }, leftButton);
    if (juce::String (c.button) == "Enable Filter")
        press (buttonNamed (*editor, "Enable Filter 2"), { 2.0f, 2.0f }, leftButton);

    press (buttonNamed (*editor, c.button), { 2.0f, 2.0f }, leftButton);

    for (const char* panel : { "chorus", "limiter", "distortion", "filter1", "filter2" })
    {
        // Compared as juce::String, because comparing the char pointers would compare addresses
        // and not text.
        const bool expected = std::find_if (c.shown.begin(), c.shown.end(), [&] (const char* s) {
                                  return juce::String (s) == panel;
                              }) != c.shown.end();
        EXPECT_EQ (patchOrPanel (*editor, panel).isVisible(), expected) << c.button << ": " << panel;
    }

    // The effects and the two filters are separate groups, each with its own selected button. Only
    // buttons in the pressed button's group are compared with it; the other group keeps its own
    // selection.
    const bool isFilter = juce::String (c.button).startsWith ("Enable Filter");
    for (const char* name : enables)
    {
        const auto& b = buttonNamed (*editor, name);
        // Toggle state tells whether the effect is on, selected tells whose panel shows. The press
        // may change the second but not the first.
        EXPECT_EQ (b.getToggleState(), before[name]) << name;
        if (juce::String (name).startsWith ("Enable Filter") == isFilter)
            EXPECT_EQ (b.selected, juce::String (name) == c.button) << name;
    }
}

INSTANTIATE_TEST_SUITE_P (Table, Panels, testing::Values (
    PanelCase { "Enable Delay", { "filter1" } },
    PanelCase { "Enable Chorus", { "chorus", "filter1" } },
    PanelCase { "Enable Limiter", { "limiter", "filter1" } },
    PanelCase { "Enable Distortion", { "distortion", "filter1" } },
    PanelCase { "Enable Filter", { "filter1" } },
    PanelCase { "Enable Filter 2", { "filter2" } }));

// What is selected and shown before a size change, and the two sizes. Each pair lies on different
// sides of 1.0, counting 1.0 itself as the low side, or no rebuild would take place.
struct RebuildCase
{
    std::vector<const char*> selected;   // enables selected before the size change
    bool tuningShown;
    float from, to;
};

class PanelsAfterRebuild : public Handlers, public testing::WithParamInterface<RebuildCase> {};

// A size change across 100 per cent rebuilds every button in its first
// selection; every panel must then agree with its group's selected button,
// and the tuning panel with its button, whatever showed before.
TEST_P (PanelsAfterRebuild, ShowExactlyThePanelsOfTheSelectedButtons)
{
    const auto& c = GetParam();
    editor->setGUISize (c.from);
    for (const char* name : c.selected)
        press (buttonNamed (*editor, name), { 2.0f, 2.0f }, leftButton);
    // This reference belongs to the buttons that the size change replaces, so it must not be used
    // after the second setGUISize; later checks look the button up again.
    auto& showTuning = buttonNamed (*editor, "ShowTuning");
    if (c.tuningShown)
    {
        showTuning.setToggleState (true, juce::dontSendNotification);
        editor->buttonClicked (&showTuning);
    }
    ASSERT_EQ (patchOrPanel (*editor, "tuning").isVisible(), c.tuningShown);

    editor->setGUISize (c.to);
    // From 1.0 to 1.5, from > 1 is false and isHiRes must now be true; from 1.5 to 1.0 it is the
    // reverse. If the two were equal, the checks below would run without a rebuild.
    ASSERT_NE (editor->isHiRes(), c.from > 1.0f) << "the change rebuilds";

    const std::pair<const char*, const char*> panels[] = {
        { "chorus", "Enable Chorus" }, { "limiter", "Enable Limiter" }, { "distortion", "Enable Distortion" },
        { "filter1", "Enable Filter" }, { "filter2", "Enable Filter 2" },
    };
    for (const auto& [panel, button] : panels)
        EXPECT_EQ (patchOrPanel (*editor, panel).isVisible(), buttonNamed (*editor, button).selected) << panel;
    // Comparing panels with buttons would also pass if both kept the old selection, so the return
    // to the first selection is checked on its own.
    EXPECT_TRUE (buttonNamed (*editor, "Enable Filter").selected);
    EXPECT_TRUE (buttonNamed (*editor, "Enable Delay").selected);
    // Checked against the new button and not against tuningShown: the two must agree, whichever
    // state the rebuild leaves them in.
    EXPECT_EQ (patchOrPanel (*editor, "tuning").isVisible(), buttonNamed (*editor, "ShowTuning").getToggleState());

    // Clicks on the filter area reach filter 1's knobs, not a stale filter 2's.
    auto& cutoff = knobNamed (*editor, "Cutoff");
    const auto centre = editor->getContent().getLocalArea (&cutoff, cutoff.getLocalBounds()).getCentre();
    // getComponentAt returns the topmost visible component at the point, so a filter 2 panel left
    // showing over this one would be found in place of the knob.
    EXPECT_EQ (editor->getContent().getComponentAt (centre), &cutoff);

    // Selecting again shows again.
    press (buttonNamed (*editor, "Enable Filter 2"), { 2.0f, 2.0f }, leftButton);
    EXPECT_TRUE (patchOrPanel (*editor, "filter2").isVisible());
    EXPECT_FALSE (patchOrPanel (*editor, "filter1").isVisible());
}

// Covers the crossing upwards and downwards, with the tuning panel shown and hidden. The last case
// selects nothing, so the rebuild starts from the first selection itself.
INSTANTIATE_TEST_SUITE_P (Table, PanelsAfterRebuild, testing::Values (
    RebuildCase { { "Enable Filter 2", "Enable Chorus" }, true, 1.0f, 1.5f },
    RebuildCase { { "Enable Filter 2", "Enable Limiter" }, false, 1.5f, 1.0f },
    RebuildCase { { "Enable Distortion" }, true, 2.0f, 0.75f },
    RebuildCase { {}, false, 0.75f, 2.0f }));

// The first press only selects, so the attribute stays 0. The second press finds the button
// selected and turns the effect on, and the third turns it off again.
TEST_F (Handlers, ClickingTheSelectedEnableTurnsItsEffectOnOrOff)
{
    auto& chorus = buttonNamed (*editor, "Enable Chorus");
    press (chorus, { 2.0f, 2.0f }, leftButton);
    EXPECT_EQ (attribute ("Enable Chorus"), 0);
    press (chorus, { 2.0f, 2.0f }, leftButton);
    EXPECT_EQ (attribute ("Enable Chorus"), 1);
    press (chorus, { 2.0f, 2.0f }, leftButton);
    EXPECT_EQ (attribute ("Enable Chorus"), 0);
}

TEST_F (Handlers, RoleButtonsSwitchPagesRowsAndPanels)
{
    // Does by hand what a real click does: the button flips its state first, and then the handler
    // runs and reads the new state.
    auto click = [this] (const char* name) {
        auto& b = buttonNamed (*editor, name);
        b.setToggleState (! b.getToggleState(), juce::dontSendNotification);
        editor->buttonClicked (&b);
    };
    // The first member stands for its whole group.
    auto groupShown = [this] (const char* group) {
        return editor->getGroups().at (group).getFirst()->isVisible();
    };

    click ("Modulation 5-8");
    EXPECT_FALSE (groupShown ("Mod1"));
    EXPECT_TRUE (groupShown ("Mod2"));
    // The handler has to clear the other page's button as well, since the helper flips only the
    // button it is given.
    EXPECT_FALSE (buttonNamed (*editor, "Modulation 1-4").getToggleState());
    EXPECT_TRUE (buttonNamed (*editor, "Modulation 5-8").getToggleState());
    click ("Modulation 1-4");
    EXPECT_TRUE (groupShown ("Mod1"));
    EXPECT_FALSE (groupShown ("Mod2"));

    click ("A Edit 2");
    EXPECT_EQ (editor->getArpSteps()->editRow, 2);
    EXPECT_FALSE (buttonNamed (*editor, "A Edit V").getToggleState());
    EXPECT_TRUE (buttonNamed (*editor, "A Edit 2").getToggleState());
    click ("A Edit 1");
    EXPECT_EQ (editor->getArpSteps()->editRow, 1);

    click ("A Switch 1");
    EXPECT_TRUE (patchOrPanel (*editor, "arpeggiator").isVisible());
    click ("A Switch 2");
    EXPECT_FALSE (patchOrPanel (*editor, "arpeggiator").isVisible());

    click ("ShowTuning");
    EXPECT_EQ (patchOrPanel (*editor, "tuning").isVisible(), buttonNamed (*editor, "ShowTuning").getToggleState());

    // The starting state is read, not assumed, so the test holds whichever way the lock stands at
    // first.
    const bool lock = processor->arpLock;
    click ("A Lock");
    EXPECT_EQ (processor->arpLock.load(), ! lock);
    click ("A Lock");
    EXPECT_EQ (processor->arpLock.load(), lock);
}

// The lock outlives the editor: a new one shows it from its first tick.
TEST_F (Handlers, TheArpeggioLockButtonShowsTheProcessorsLock)
{
    auto& button = buttonNamed (*editor, "A Lock");
    button.setToggleState (true, juce::dontSendNotification);
    editor->buttonClicked (&button);
    ASSERT_TRUE (processor->arpLock.load());

    // The button reference above dies with the old editor, so from here on the button is looked up
    // by name each time.
    editor = openEditor();
    editor->timerCallback();
    EXPECT_TRUE (buttonNamed (*editor, "A Lock").getToggleState());
    // The lock is changed behind the editor's back, so the button can follow only through the tick
    // on the next line.
    processor->arpLock = false;
    editor->timerCallback();
    EXPECT_FALSE (buttonNamed (*editor, "A Lock").getToggleState());
}

// One notification sends all 128 step parameters, four rows of 32, including those that didn't
// change. The fields are written directly, so nothing is sent until stepsChanged is called.
TEST_F (Handlers, StepEditorEditsRewriteEveryStepParameterInOrder)
{
    auto& steps = *editor->getArpSteps();
    steps.rows[0][1] = 128;
    steps.rows[1][30] = 64;
    steps.rows[2][31] = 1;
    steps.glide[4] = true;

    HostRecorder host (*processor);
    editor->stepsChanged (&steps);

    ASSERT_EQ (host.calls.size(), 128u);
    const int starts[] = { tulvo::findParameterIndex ("A V00"), tulvo::findParameterIndex ("A M1 00"),
                           tulvo::findParameterIndex ("A M2 00"), tulvo::findParameterIndex ("A Glide 00") };
    // Call row * 32 + i must carry the i-th parameter of its row. The edit of rows[1][30], for
    // example, is call 62 and goes to the parameter 30 places after "A M1 00".
    for (int row = 0; row < 4; ++row)
        for (int i = 0; i < 32; ++i)
            EXPECT_EQ (host.calls[(size_t) (row * 32 + i)].parameter, starts[row] + i);

    EXPECT_EQ (parameter ("A V01"), 128);
    EXPECT_EQ (parameter ("A M1 30"), 64);
    EXPECT_EQ (parameter ("A M2 31"), 1);
    EXPECT_EQ (parameter ("A Glide 04"), 1);
    // A neighbour of the edited step stays 0, so a value written one place off would be noticed.
    EXPECT_EQ (parameter ("A Glide 05"), 0);
}

// No tick is run, so the selector's new text has to come from the handler itself. Index 4 reads
// "005. Fifth", as the shown numbers count from one and are padded to three digits.
TEST_F (Handlers, TheProgramAndArpeggioSelectorsSelectAndRefreshAtOnce)
{
    HostRecorder host (*processor);
    auto& programs = *editor->getReferences().program;
    processor->programs[4].name = "Fifth";
    choose (programs.dropdown, 4);
    EXPECT_EQ (processor->getCurrentProgram(), 4);
    EXPECT_EQ (host.displayUpdates, 1);
    EXPECT_EQ (programs.getText(), "005. Fifth");

    auto& arpeggios = *editor->getReferences().aPreset;
    choose (arpeggios.dropdown, 3);
    EXPECT_EQ (processor->currentArpeggio.load(), 3);
    // Still 1: choosing an arpeggio, unlike choosing a program, sends the host no display update.
    EXPECT_EQ (host.displayUpdates, 1);
}

// The folders are written first and the processor restarted afterwards, so that it finds them as
// it starts. The second bank holds only its first and last program, and the list must still have
// 128 entries.
TEST_F (Handlers, ChoosingABankRefillsTheProgramListOnItsCurrentProgram)
{
    const auto banks = home.dataFolder().getChildFile ("Banks");
    ASSERT_TRUE (banks.getChildFile ("First").createDirectory());
    ASSERT_TRUE (banks.getChildFile ("Second").getChildFile ("001.xml").create());
    ASSERT_TRUE (banks.getChildFile ("Second").getChildFile ("001.xml").replaceWithText ("<VarnelProgram Name=\"Deep\"/>"));
    ASSERT_TRUE (banks.getChildFile ("Second").getChildFile ("128.xml").replaceWithText ("<VarnelProgram Name=\"Last\"/>"));
    // The editor goes before the processor it refers to is replaced.
    editor.reset();
    restartProcessor();
    ASSERT_EQ (processor->banks.size(), 2);
    editor = openEditor();
    // Moves off program 0 first; otherwise the index of 0 expected below would prove nothing about
    // the bank choice.
    processor->setCurrentProgram (9);
    editor->timerCallback();

    // Created after the program change above, so the single display update counted at the end
    // comes from the bank choice.
    HostRecorder host (*processor);
    auto& bank = *editor->getReferences().bank;
    choose (bank.dropdown, 1);

    EXPECT_EQ (processor->currentBank.load(), 1);
    const auto& programs = editor->getReferences().program->dropdown;
    ASSERT_EQ (programs.items.size(), 128);
    EXPECT_EQ (programs.items[0], "001. Deep");
    EXPECT_EQ (programs.items[127], "128. Last");
    EXPECT_EQ (programs.selectedIndex, 0);
    EXPECT_EQ (editor->getReferences().program->getText(), "001. Deep");
    EXPECT_EQ (bank.getText(), "Second");
    EXPECT_EQ (host.displayUpdates, 1);
}

// Counts the requests for each menu in place of opening it, so the test needs no popup on screen.
struct MenuCounter : VarnelAPE
{
    using VarnelAPE::VarnelAPE;
    void showProgramMenu() override { ++programMenus; }
    void showArpeggioMenu() override { ++arpeggioMenus; }
    int programMenus = 0, arpeggioMenus = 0;
};

// Each case lists the component clicked, the buttons held, and how often each menu should be asked
// for. Left and middle clicks must open neither, and shift makes no difference to a right click.
TEST_F (Handlers, TheRightButtonOpensTheArpeggioMenuOverTheArpeggiatorPanelAndTheProgramMenuElsewhere)
{
    editor.reset();
    MenuCounter counter (*processor);
    auto& arpeggiator = const_cast<juce::Component&> (patchOrPanel (counter, "arpeggiator"));

    const struct
    {
        juce::Component* clicked;
        juce::ModifierKeys buttons;
        int program, arpeggio;
    } cases[] = {
        { &knobNamed (counter, "A Steps"), rightButton, 0, 1 },
        { &arpeggiator, rightButton, 0, 1 },
        // A list's face lies one level deeper than the list, a selector's
        // two: still inside the panel.
        { &dropdownNamed (counter, "A Mode").textButton, rightButton, 0, 1 },
        { &widgetNamed (counter.getSelectors(), "A Preset").dropdown.textButton, rightButton, 0, 1 },
        { &dropdownNamed (counter, "Polyphony").textButton, rightButton, 1, 0 },
        { &knobNamed (counter, "Cutoff"), rightButton, 1, 0 },
        { &dropdownNamed (counter, "Polyphony"), with (rightButton, juce::ModifierKeys::shiftModifier), 1, 0 },
        { &counter, rightButton, 1, 0 },
        { &knobNamed (counter, "A Steps"), leftButton, 0, 0 },
        { &knobNamed (counter, "Cutoff"), middleButton, 0, 0 },
    };
    // Makes sure the knob really is a child of the panel, so the cases that use it do test a click
    // on something inside.
    ASSERT_EQ (knobNamed (counter, "A Steps").getParentComponent(), &arpeggiator);

    for (const auto& c : cases)
    {
        counter.programMenus = counter.arpeggioMenus = 0;
        // The event is built for the clicked component but handed straight to the editor, which
        // has to work out from it whether the click lay within the arpeggiator panel.
        counter.mouseDown (mouseAt (*c.clicked, { 3.0f, 3.0f }, c.buttons));
        EXPECT_EQ (counter.programMenus, c.program) << c.clicked->getName();
        EXPECT_EQ (counter.arpeggioMenus, c.arpeggio) << c.clicked->getName();
    }
}

// A key with its modifiers, and whether the editor should take it. The same flag is the expected
// state of the statistics after the first press.
struct KeyCase
{
    int key;
    int modifiers;
    bool consumed;
};

class StatisticsKey : public Handlers, public testing::WithParamInterface<KeyCase> {};

// The label and the synth's profiling flag must follow the same toggle. The second press ends with
// everything off in every case: a consumed key switches back, and any other key never switched it
// on.
TEST_P (StatisticsKey, OnlyCtrlQTogglesTheStatistics)
{
    const auto& c = GetParam();
    const juce::KeyPress key (c.key, juce::ModifierKeys (c.modifiers), 0);

    EXPECT_EQ (editor->keyPressed (key), c.consumed);
    EXPECT_EQ (editor->isShowingStatistics(), c.consumed);
    EXPECT_EQ (editor->getStatisticsLabel().isVisible(), c.consumed);
    EXPECT_EQ (processor->synth->globals.profiling.load(), c.consumed);

    editor->keyPressed (key);
    EXPECT_FALSE (editor->isShowingStatistics());
    EXPECT_FALSE (editor->getStatisticsLabel().isVisible());
    EXPECT_FALSE (processor->synth->globals.profiling.load());
}

INSTANTIATE_TEST_SUITE_P (Keys, StatisticsKey, testing::Values (
    KeyCase { 'Q', juce::ModifierKeys::ctrlModifier, true },
    KeyCase { 'Q', juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier, true },
    // What X11 gives for ctrl+Q without shift.
    KeyCase { 'q', juce::ModifierKeys::ctrlModifier, true },
    KeyCase { 'Q', 0, false },
    KeyCase { 'q', 0, false },
    KeyCase { 'W', juce::ModifierKeys::ctrlModifier, false },
    KeyCase { 'Q', juce::ModifierKeys::altModifier, false }));

} // namespace
