/*
 * Checks how a VarnelToggleButton reacts to single mouse-downs and what it paints for its state,
 * selection and level. The button acts on the press, so one call of mouseDown with a synthetic
 * event is a whole click here. Recorder writes clicks and selections into one log that several
 * listeners can share, which makes their order testable, even when a listener changes the list or
 * deletes the button during the call. The painting tests use solid pictures and read single pixels
 * back through paintProbe.
 */
#include "editor/widgets/support/PaintProbe.h"
#include "editor/widgets/support/SyntheticMouse.h"

#include "widgets/VarnelToggleButton.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace
{
using paintProbe::near;

const juce::Colour onColour (200, 30, 30);
const juce::Colour selectionColour (30, 30, 200);
const juce::Colour meterLeftColour (20, 220, 20);
const juce::Colour meterRightColour (240, 240, 0);

// Records the calls of both listener kinds, each with a name, into one log.
struct Recorder : juce::Button::Listener, VarnelToggleButton::SelectedListener
{
    Recorder (std::vector<std::string>& logToUse, std::string nameToUse) : log (logToUse), name (std::move (nameToUse)) {}

    void buttonClicked (juce::Button*) override { log.push_back (name + " clicked"); }
    // Logs first and runs the hook last, since the hook may delete the button: nothing after it
    // touches the pointer.
    void buttonSelected (VarnelToggleButton* button) override
    {
        EXPECT_NE (button, nullptr);
        log.push_back (name + " selected");
        if (onSelected)
            onSelected();
    }

    std::vector<std::string>& log;
    std::string name;
    std::function<void()> onSelected;
};

std::unique_ptr<VarnelToggleButton> makeButton (bool withSelectionImage, bool hiRes = false)
{
    // Only the on-image is doubled; the selection picture and the bounds stay at 84 x 18 in both
    // modes, which gives the widths 168 and 84 checked in the first test.
    const int k = hiRes ? 2 : 1;
    auto button = std::make_unique<VarnelToggleButton> (
        "Enable Chorus", paintProbe::solid (84 * k, 18 * k, onColour),
        withSelectionImage ? paintProbe::solid (84, 18, selectionColour) : juce::Image(), "Chorus on/off", hiRes);
    button->setBounds (0, 0, 84, 18);
    button->setVisible (true);   // a Button ignores clicks while hidden
    return button;
}

} // namespace

TEST (VarnelToggleButton, StartsAsABuiltButtonIs)
{
    const auto button = makeButton (true, true);

    EXPECT_EQ (button->getName(), "Enable Chorus");
    EXPECT_EQ (button->getTooltip(), "Chorus on/off");
    EXPECT_TRUE (button->getClickingTogglesState());
    // Without this a mouse-down alone would not click, and the tests below send no mouse-up.
    EXPECT_TRUE (button->getTriggeredOnMouseDown());
    EXPECT_FALSE (button->getToggleState());
    EXPECT_EQ (button->parameterIndex, -1);
    EXPECT_EQ (button->attributeIndex, -1);
    EXPECT_TRUE (button->meterImage.isNull());
    EXPECT_EQ (button->level, 0.0f);
    EXPECT_FALSE (button->selected);
    EXPECT_TRUE (button->hiRes);
    EXPECT_EQ (button->onImage.getWidth(), 168);
    EXPECT_EQ (button->selectionImage.getWidth(), 84);
}

// What one mouse-down does, by the button's selection image, its selected
// flag, its state, the mouse button and Shift.
TEST (VarnelToggleButton, MouseDownTogglesOrSelects)
{
    struct Case
    {
        const char* what;
        bool withSelectionImage, selectedBefore, onBefore;
        juce::ModifierKeys mods;
        bool onAfter, selectedAfter;
        std::vector<std::string> log;
    };
    using namespace syntheticMouse;
    const std::vector<std::string> clicked { "b clicked" };
    const std::vector<std::string> selectedOnly { "b selected" };
    // With a selection image but not yet selected, a plain left press selects and leaves the state
    // alone: a switch that is on stays on and logs only "b selected". Shift skips that step and
    // toggles. Once selected, or without a selection image, the left press toggles and logs a
    // click; the other mouse buttons change nothing.
    const std::vector<Case> cases {
        { "plain button turns on", false, false, false, left, true, false, clicked },
        { "plain button turns off", false, false, true, left, false, false, clicked },
        { "shift on a plain button toggles", false, false, false, leftShift, true, false, clicked },
        { "unselected switch only selects", true, false, false, left, false, true, selectedOnly },
        { "unselected switch that is on only selects", true, false, true, left, true, true, selectedOnly },
        { "shift toggles an unselected switch without selecting it", true, false, false, leftShift, true, false, clicked },
        { "selected switch toggles and stays selected", true, true, false, left, true, true, clicked },
        { "selected switch toggles off", true, true, true, left, false, true, clicked },
        { "right button leaves a plain button alone", false, false, false, right, false, false, {} },
        { "right button neither selects nor toggles", true, false, false, right, false, false, {} },
        { "right button leaves a selected switch alone", true, true, true, right, true, true, {} },
        { "ctrl-right leaves it alone too", true, true, false, rightCtrl, false, true, {} },
        { "middle button leaves it alone", true, true, false, middle, false, true, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto button = makeButton (c.withSelectionImage);
        // Written to the field directly and, like the state, before the listeners are added, so
        // the log holds only what the mouse-down causes.
        button->selected = c.selectedBefore;
        button->setToggleState (c.onBefore, juce::dontSendNotification);

        std::vector<std::string> log;
        Recorder recorder (log, "b");
        button->addListener (&recorder);
        button->addSelectedListener (&recorder);

        button->mouseDown (event (*button, 10, 5, c.mods));

        EXPECT_EQ (button->getToggleState(), c.onAfter);
        EXPECT_EQ (button->selected, c.selectedAfter);
        EXPECT_EQ (log, c.log);
        button->removeListener (&recorder);
    }
}

TEST (VarnelToggleButton, SelectedListenersRunLastToFirstOncePerRegistration)
{
    auto button = makeButton (true);
    std::vector<std::string> log;
    Recorder first (log, "first"), second (log, "second"), third (log, "third");

    button->addSelectedListener (&first);
    button->addSelectedListener (&second);
    button->addSelectedListener (nullptr);
    // A second registration of the same listener adds nothing and does not move it: the list stays
    // first, second, third, and the walk from its end calls first once, as the last. The null
    // above is skipped too.
    button->addSelectedListener (&first);
    button->addSelectedListener (&third);

    button->mouseDown (syntheticMouse::event (*button, 3, 3));

    EXPECT_EQ (log, (std::vector<std::string> { "third selected", "second selected", "first selected" }));
}

// The editor may rebuild its layout from inside a handler, deleting the
// button that is still walking its listeners.
TEST (VarnelToggleButton, ListenerThatDeletesTheButtonEndsTheWalk)
{
    auto button = makeButton (true);
    std::vector<std::string> log;
    Recorder first (log, "first"), second (log, "second"), third (log, "third");
    // Destroys the button while its mouseDown is still running, so the walk has to notice that and
    // touch no member afterwards. The listener first, still waiting at index 0, is not called.
    second.onSelected = [&button] { button.reset(); };

    button->addSelectedListener (&first);
    button->addSelectedListener (&second);
    button->addSelectedListener (&third);

    // The call goes through a raw pointer because the handler empties button; raw dangles after
    // the call and is used only to start it.
    auto* raw = button.get();
    raw->mouseDown (syntheticMouse::event (*raw, 3, 3));

    EXPECT_EQ (button, nullptr);
    EXPECT_EQ (log, (std::vector<std::string> { "third selected", "second selected" }));
}

TEST (VarnelToggleButton, ListenerThatShrinksTheListMovesTheWalkToTheNewLastEntry)
{
    auto button = makeButton (true);
    std::vector<std::string> log;
    Recorder a (log, "a"), b (log, "b"), c (log, "c"), d (log, "d");
    // Called first, d takes itself and c off: the walk goes on at b.
    d.onSelected = [&] {
        // The walk calls d at index 3. Removing d and c leaves a and b, so the next index, 2, is
        // past the end; the walk has to go on at the new last entry, 1, and c is not called.
        button->removeSelectedListener (&d);
        button->removeSelectedListener (&c);
    };

    for (auto* listener : { &a, &b, &c, &d })
        button->addSelectedListener (listener);

    button->mouseDown (syntheticMouse::event (*button, 3, 3));

    EXPECT_EQ (log, (std::vector<std::string> { "d selected", "b selected", "a selected" }));
}

// Probes at the button's middle, by state, selection and pictures.
TEST (VarnelToggleButton, PaintsOnImageAndSelectionOverlay)
{
    struct Case
    {
        const char* what;
        bool withOnImage, withSelectionImage, on, selected;
        juce::Colour expected;   // transparent: nothing drawn
    };
    const juce::Colour nothing = juce::Colours::transparentBlack;
    // The overlay depends on the selected flag and its picture, not on the toggle state, while the
    // on-image needs the on state. An empty picture draws nothing and gets no substitute.
    const std::vector<Case> cases {
        { "off shows the background", true, true, false, false, nothing },
        { "on shows the on-image", true, true, true, false, onColour },
        { "selection goes over the on-image", true, true, true, true, selectionColour },
        { "selection shows while off", true, true, false, true, selectionColour },
        { "no on-image paints nothing while on", false, false, true, false, nothing },
        { "no on-image, selected without a selection image", false, false, true, true, nothing },
        { "no on-image, selected with a selection image", false, true, false, true, selectionColour },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        VarnelToggleButton button ("b", c.withOnImage ? paintProbe::solid (40, 14, onColour) : juce::Image(),
                                   c.withSelectionImage ? paintProbe::solid (40, 14, selectionColour) : juce::Image(),
                                   {}, false);
        // The button is not made visible here: a hidden button ignores clicks, but painting a
        // component directly does not look at its own visibility flag.
        button.setBounds (0, 0, 40, 14);
        button.setToggleState (c.on, juce::dontSendNotification);
        button.selected = c.selected;

        const auto image = paintProbe::paint (button);
        for (const auto& probe : { juce::Point<int> (20, 7), juce::Point<int> (1, 1), juce::Point<int> (38, 12) })
            EXPECT_TRUE (near (image.getPixelAt (probe.x, probe.y), c.expected)) << probe.toString();
    }
}

TEST (VarnelToggleButton, NoOnImageAndNoSelectionPaintsNoPixelAtAll)
{
    VarnelToggleButton button ("LFO fade", {}, {}, {}, false);
    button.setBounds (0, 0, 14, 18);
    button.setToggleState (true, juce::dontSendNotification);
    button.level = 1.0f;

    const auto image = paintProbe::paint (button);
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            ASSERT_TRUE (paintProbe::isTransparent (image, x, y)) << x << ", " << y;
}

// The bar is the left part of the meter picture, level of its width, drawn
// level of the button's width. The meter picture's left half is green and its
// right half yellow, so the probes also tell which part of it was drawn.
TEST (VarnelToggleButton, MeterBarCoversLevelOfTheButton)
{
    struct Case
    {
        float level;
        bool on;
        int barWidth;        // logical pixels covered by the bar
        bool reachesYellow;  // the bar shows the picture's right half
    };
    // NaN compares false with every number, so it can slip through a plain range check; the table
    // expects it to count as 0, while infinity counts as a full bar.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    // The bar is 84 times the level, held to 0..1: 0.25 gives 21 and 3.0 gives 84. A button that
    // is off shows none, even at level 1.
    const std::vector<Case> cases {
        { 0.0f, true, 0, false },   { 0.25f, true, 21, false },    { 0.5f, true, 42, false },
        { 1.0f, true, 84, true },   { 1.0f, false, 0, false },     { 3.0f, true, 84, true },
        { nan, true, 0, false },    { infinity, true, 84, true },  { -0.5f, true, 0, false },
    };

    for (const bool hiRes : { false, true })
    {
        // The limiter meter's twin is 170 x 36, not quite twice 84 x 18.
        const int meterWidth = hiRes ? 170 : 84, meterHeight = hiRes ? 36 : 18;
        // The pixels start uninitialised, so the two clears together must cover the whole picture.
        // Taking the right width as the rest, not as another half, keeps that true for an odd
        // width.
        juce::Image meter (juce::Image::ARGB, meterWidth, meterHeight, false);
        meter.clear ({ 0, 0, meterWidth / 2, meterHeight }, meterLeftColour);
        meter.clear ({ meterWidth / 2, 0, meterWidth - meterWidth / 2, meterHeight }, meterRightColour);

        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String ("hiRes ") + (hiRes ? "on" : "off") + ", level " + juce::String (c.level)
                          + (c.on ? ", on" : ", off"));
            auto button = makeButton (false, hiRes);
            button->meterImage = meter;
            button->level = c.level;
            button->setToggleState (c.on, juce::dontSendNotification);

            const auto image = paintProbe::paint (*button);
            const auto background = c.on ? onColour : juce::Colours::transparentBlack;

            if (c.barWidth > 0)
            {
                EXPECT_TRUE (near (image.getPixelAt (0, 9), meterLeftColour));
                // Probes the bar's last column, where scaling can blend neighbouring pixels. The
                // tolerance of 60 is far below the 220 between the two red values, 240 and 20, so
                // the halves cannot be mistaken for each other.
                EXPECT_TRUE (near (image.getPixelAt (c.barWidth - 1, 0), c.reachesYellow ? meterRightColour : meterLeftColour, 60));
            }
            if (c.barWidth < 84)
            {
                // Skips column barWidth itself, which a scaled bar edge could partly cover; at
                // level 0.25 the probe is at column 22.
                EXPECT_TRUE (near (image.getPixelAt (c.barWidth + 1, 9), background));
                EXPECT_TRUE (near (image.getPixelAt (82, 16), background, 2));
            }
            // Row 17 is the last one, so this also checks that the bar reaches the bottom.
            if (c.barWidth == 84)
                EXPECT_TRUE (near (image.getPixelAt (80, 17), meterRightColour));
        }
    }
}
