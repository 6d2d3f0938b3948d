/*
 * Checks a slider widget by driving it without a display: it is painted into images whose pixels
 * are searched for flat test colours, and mouse handlers are called directly with built events.
 * Most tests start from makeSlider, which replaces the widget's geometry with small round numbers
 * so that expected pixels can be worked out by hand. Tests that look outside the slider's own
 * bounds put it in a Panel and measure in the parent's coordinates, where the slider starts at
 * (20, 10). SliderRecorder and RepaintSpy stand on the receiving side and show what listeners and
 * the parent were told.
 */
#include "editor/widgets/support/SliderRecorder.h"
#include "editor/widgets/support/WidgetTestSupport.h"
#include "widgets/VarnelSlider.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace widgettest;

namespace
{
// The two colours must differ from each other and from transparent, because pixels are matched by
// exact equality and a handle pixel must not count as track.
const juce::Colour trackColour (0, 120, 255);
const juce::Colour handleColour (250, 10, 10);

// The layout's slider geometry: handle offset (2, 1), nominal handle 8 x 19.
// Horizontal sliders are 100 x 19 over 0..92, so that the handle's nominal
// centre is 4 + value; vertical ones 8 x 51.
std::unique_ptr<VarnelSlider> makeSlider (bool bipolar, bool vertical, bool label = false, bool hiRes = false)
{
    // Held by pointer because a JUCE component can be neither copied nor moved, and so that a test
    // can choose when it is destroyed.
    auto slider = std::make_unique<VarnelSlider> ("Mod Amount", bipolar, label, "tip", vertical, hiRes);
    // The handle fields are set before setBounds, since JUCE lays a slider out when its size
    // changes and the travel depends on the handle's size.
    slider->handleX = 2;
    slider->handleY = 1;
    slider->handleWidth = 8;
    slider->handleHeight = 19;
    slider->setRange (0, 92, 1);
    // Horizontally 100 - 2 * 4 leaves 92 pixels of travel for 92 steps, one pixel a step.
    // Vertically the centre runs from 4 to 47, so 92 steps share 43 pixels and value 46 falls on
    // the half pixel 25.5.
    slider->setBounds (20, 10, vertical ? 8 : 100, vertical ? 51 : 19);
    slider->setVisible (true);
    return slider;
}

// A visible parent the slider paints into, beyond its own bounds.
struct Panel
{
    // The panel doesn't own the slider; adding a child to a JUCE component by reference leaves its
    // lifetime to the caller. The 300 x 200 size leaves room around the slider for the handle's
    // overhang and the label.
    explicit Panel (VarnelSlider& slider)
    {
        component.setBounds (0, 0, 300, 200);
        component.setVisible (true);
        component.addAndMakeVisible (slider);
    }
    juce::Image paint() { return paintToImage (component); }
    juce::Component component;
};

// Matches the exact colour, so a column blended at an antialiased edge doesn't count and would
// show up as missing.
auto isTrack = [] (juce::Colour c) { return c == trackColour; };
} // namespace

//==============================================================================
TEST (VarnelSlider, ConstructedLinearWithoutTextBoxPaintingUnclipped)
{
    // The flags after the name are bipolar, label, then the tooltip, then vertical and hiRes, the
    // same meaning as in makeSlider but with the tooltip in between.
    VarnelSlider horizontal ("Spread", false, true, "tip", false, false);
    EXPECT_EQ (horizontal.getSliderStyle(), juce::Slider::LinearHorizontal);
    EXPECT_EQ (horizontal.getTextBoxPosition(), juce::Slider::NoTextBox);
    EXPECT_TRUE (horizontal.isPaintingUnclipped());
    EXPECT_EQ (&horizontal.getLookAndFeel(), &horizontal.lookAndFeel);
    EXPECT_EQ (horizontal.getTooltip(), "tip");
    // These sizes belong to the pictures the constructor loads itself. The hiRes handle below is
    // 28 wide, twice the 14 here.
    EXPECT_EQ (horizontal.handleImage.getWidth(), 14);
    EXPECT_EQ (horizontal.trackImage.getWidth(), 83);

    VarnelSlider vertical ("Tune C", false, true, {}, true, true);
    EXPECT_EQ (vertical.getSliderStyle(), juce::Slider::LinearVertical);
    EXPECT_EQ (vertical.handleImage.getWidth(), 28);
}

// Compares the complete list of track-coloured columns with the expected run, so a gap, an extra
// column or an end that is off by one fails.
TEST (VarnelSlider, TrackRunsFromTheLeftEdgeOrFromTheCentre)
{
    const struct
    {
        bool bipolar;
        double value;
        // The handle's centre is 4 + value and the middle of the slider is 100 / 2 = 50. Unipolar
        // 50 fills columns 0 to 53. Bipolar 47 has its centre at 51 and fills column 50 alone,
        // while bipolar 45 has it at 49 and fills 49 and 50, because a run to the left includes
        // the middle column.
        int from, to;   // drawn columns from..to - 1; from == to: none
    } cases[] = {
        { false, 0, 0, 4 },      // at the minimum up to the thumb radius
        { false, 50, 0, 54 },
        { false, 92, 0, 96 },
        { true, 46, 50, 50 },    // on the centre: nothing
        { true, 45, 49, 51 },    // one left of it: two pixels
        { true, 47, 50, 51 },
        { true, 0, 4, 51 },
        { true, 92, 50, 96 },
    };

    for (const auto& c : cases)
    {
        auto slider = makeSlider (c.bipolar, false);
        // A null image keeps the handle from covering the end of the track.
        slider->handleImage = {};
        // The picture is one pixel high, so the track must occupy row 9 and leave its neighbours 8
        // and 10 untouched.
        slider->trackImage = solidImage (100, 1, trackColour);
        slider->setValue (c.value, juce::dontSendNotification);
        const auto image = paintToImage (*slider);

        std::vector<int> expected;
        for (int x = c.from; x < c.to; ++x)
            expected.push_back (x);
        // Names the failing case in the output, as the loop runs the same checks for each row of
        // the table.
        const auto label = juce::String (c.bipolar ? "bipolar at " : "unipolar at ") + juce::String (c.value);
        EXPECT_EQ (columnsWhere (image, 9, isTrack), expected) << label;   // handleHeight / 2
        EXPECT_TRUE (columnsWhere (image, 8, isTrack).empty()) << label;
        EXPECT_TRUE (columnsWhere (image, 10, isTrack).empty()) << label;
    }
}

// Shows that the handle is placed by its nominal 8 x 19 size and its offset, not by the size of
// its picture.
TEST (VarnelSlider, HandleSitsAtItsHotSpotOutsideTheBounds)
{
    const struct
    {
        bool vertical;
        double value;
        // For value 46 the centre is 50, so the left edge is 50 - 4 - 2 = 44 in the slider and 64
        // in the parent. At value 0 the result is 18, two pixels left of the slider's own edge,
        // which is visible only because painting isn't clipped.
        juce::Rectangle<int> drawn;   // in the parent, the slider at (20, 10)
    } cases[] = {
        { false, 0, { 18, 9, 6, 8 } },     // int (4 - 4) - 2, -1
        { false, 46, { 64, 9, 6, 8 } },
        { false, 92, { 110, 9, 6, 8 } },
        { true, 92, { 18, 4, 6, 8 } },     // the top: int (4 - 9) - 1
        { true, 46, { 18, 25, 6, 8 } },    // int (25.5 - 9) - 1
        { true, 0, { 18, 47, 6, 8 } },
    };

    for (const auto& c : cases)
    {
        auto slider = makeSlider (false, c.vertical);
        // The 6 x 8 picture is smaller than the nominal handle on purpose; centring the picture
        // itself would give other positions.
        slider->handleImage = solidImage (6, 8, handleColour);
        slider->trackImage = {};
        slider->setValue (c.value, juce::dontSendNotification);
        Panel panel (*slider);
        EXPECT_EQ (boundsOf (panel.paint(), handleColour), c.drawn)
            << (c.vertical ? "vertical at " : "horizontal at ") << c.value;
    }
}

TEST (VarnelSlider, VerticalSliderDrawsNoTrack)
{
    auto slider = makeSlider (false, true);
    slider->handleImage = {};
    // Large enough to show over the whole slider if it were drawn, and the search covers the
    // entire panel, not just the slider's bounds.
    slider->trackImage = solidImage (100, 100, trackColour);
    slider->setValue (20, juce::dontSendNotification);
    Panel panel (*slider);
    EXPECT_TRUE (boundsOf (panel.paint(), trackColour).isEmpty());
}

TEST (VarnelSlider, DoubleSizeHandleDrawsAtHalfSize)
{
    auto slider = makeSlider (false, false, false, true);
    // The 28 x 50 picture must come out as 14 x 25. The offset (2, 1) isn't halved with it: the
    // top left corner stays at (20 - 2, 10 - 1) = (18, 9), as for a normal handle at value 0.
    slider->handleImage = solidImage (28, 50, handleColour);
    slider->trackImage = {};
    Panel panel (*slider);
    EXPECT_EQ (boundsOf (panel.paint(), handleColour), juce::Rectangle<int> (18, 9, 14, 25));
}

TEST (VarnelSlider, LabelRightOfTheTrackOrBelowTheSlider)
{
    const struct
    {
        bool vertical;
        bool shown;
        // In the parent's coordinates, so the slider's (20, 10) is added to the sums beside the
        // rows: 100 + 6 + 20 = 126 across and 12 - 5 - 1 + 10 = 16 down.
        juce::Rectangle<int> drawn;
    } cases[] = {
        { false, true, { 126, 16, 11, 10 } },   // x = 100 + 6, y = 25 / 2 - 10 / 2 - 1
        { true, true, { 20, 68, 11, 10 } },     // x = 4 - 6 + 2, y = 51 + 7
        { false, false, {} },
        { true, false, {} },
    };

    for (const auto& c : cases)
    {
        auto slider = makeSlider (false, c.vertical, c.shown);
        // The vertical handle rests at value 0 and covers rows 47 to 71, while the label starts at
        // row 68. The expected rectangle therefore also needs the label to be painted over the
        // handle.
        slider->handleImage = solidImage (14, 25, handleColour);
        slider->trackImage = {};
        // With a solid font picture each glyph is a filled box, so the white bounds give the
        // extent of the text whatever its letters look like.
        slider->fontImage = solidImage (570, 10, juce::Colours::white);
        slider->setLabelText ("AB");
        Panel panel (*slider);
        EXPECT_EQ (boundsOf (panel.paint(), juce::Colours::white), c.drawn)
            << (c.vertical ? "vertical" : "horizontal") << (c.shown ? " shown" : " hidden");
    }
}

//==============================================================================
TEST (VarnelSlider, LabelAreaCoversHandleAndLabel)
{
    const struct
    {
        bool vertical;
        bool hiRes;
        // In the parent's coordinates: x is 20 - 2 = 18 for the horizontal slider. The sums use
        // the 14 x 25 size of the handle picture, which this test leaves as the constructor loaded
        // it.
        juce::Rectangle<int> area;
    } cases[] = {
        { false, false, { 18, 4, 156, 35 } },   // 100 + 14 - 8 + 50, 19 + 25 - 19 + 10
        { false, true, { 18, 4, 156, 35 } },    // the twin counts at half size
        { true, false, { 14, 4, 30, 107 } },    // 8 + 14 - 8 + 16, 51 + 25 - 19 + 50
    };

    for (const auto& c : cases)
    {
        auto slider = makeSlider (false, c.vertical, true, c.hiRes);
        EXPECT_EQ (slider->getLabelArea(), c.area);
    }
}

// The label's painter sits right above its slider in the same parent, over
// the label area and the text, takes no clicks and shows with the slider.
TEST (VarnelSlider, LabelPainterFollowsItsSlider)
{
    // The siblings below and above the slider make the order checks meaningful: the painter has to
    // sit between the slider and the later sibling, not merely come last.
    juce::Component parent, before, after;
    parent.setBounds (0, 0, 400, 200);
    parent.addAndMakeVisible (before);
    auto slider = makeSlider (false, false, true);
    // A long text, so that covering the label area alone isn't taken for covering the text as
    // well.
    slider->setLabelText ("-1000.0 cents, far too long");
    parent.addAndMakeVisible (*slider);
    parent.addAndMakeVisible (after);

    const auto& painter = slider->getLabelPainter();
    // Stops the test here on failure, since the order checks that follow mean nothing for a
    // painter that isn't a child of the parent.
    ASSERT_EQ (painter.getParentComponent(), &parent);
    EXPECT_EQ (parent.getIndexOfChildComponent (&painter), parent.getIndexOfChildComponent (slider.get()) + 1);
    EXPECT_TRUE (painter.isVisible());
    // Both start as true, so the call itself has to clear the first one.
    bool clicks = true, childClicks = true;
    painter.getInterceptsMouseClicks (clicks, childClicks);
    EXPECT_FALSE (clicks);
    // The label area is already in the parent's coordinates, but the text bounds are relative to
    // the slider and need its position added. It is evaluated anew after each move or text change.
    const auto covers = [&] {
        return painter.getBounds().contains (slider->getLabelArea())
            && painter.getBounds().contains (slider->getLabelTextBounds() + slider->getPosition());
    };
    EXPECT_TRUE (covers());

    slider->setTopLeftPosition (60, 80);
    EXPECT_TRUE (covers());
    slider->setLabelText ("1");
    EXPECT_TRUE (covers());

    slider->setVisible (false);
    EXPECT_FALSE (painter.isVisible());
    slider->setVisible (true);
    EXPECT_TRUE (painter.isVisible());

    // Raising the slider lifts it over the later sibling, and the painter has to be moved along to
    // stay directly above it.
    slider->toFront (false);
    EXPECT_EQ (parent.getIndexOfChildComponent (&painter), parent.getIndexOfChildComponent (slider.get()) + 1);

    parent.removeChildComponent (slider.get());
    EXPECT_EQ (painter.getParentComponent(), nullptr);

    // Without a label there is nothing to paint and no painter in the parent.
    auto plain = makeSlider (false, false, false);
    parent.addAndMakeVisible (*plain);
    EXPECT_EQ (plain->getLabelPainter().getParentComponent(), nullptr);
}

TEST (VarnelSlider, LabelChangesAndPointerMovesRepaintTheLabelArea)
{
    auto slider = makeSlider (false, false, true);
    Panel panel (*slider);
    std::vector<juce::Rectangle<int>> repainted;
    // The component takes ownership of the spy. It sits on the panel, so the areas arrive in the
    // same coordinates as getLabelArea.
    panel.component.setCachedComponentImage (new RepaintSpy (repainted));
    const auto area = slider->getLabelArea();
    // Looks for the exact area among the records; other repaints, such as the slider's own, may
    // come with it.
    const auto repaintedArea = [&] { return std::find (repainted.begin(), repainted.end(), area) != repainted.end(); };

    slider->setLabelText ("12 %");
    EXPECT_TRUE (repaintedArea());
    EXPECT_EQ (slider->labelText, "12 %");

    repainted.clear();
    // Setting the same text again must cause no repaint at all.
    slider->setLabelText ("12 %");
    EXPECT_TRUE (repainted.empty());

    // The order matters: the events form one continuous gesture on the same slider, from entering
    // through a left drag and a right click to leaving, and each step builds on the state left by
    // the one before.
    const std::vector<std::pair<const char*, std::function<void()>>> events = {
        { "enter", [&] { slider->mouseEnter (mouseAt (*slider, { 5, 5 }, {})); } },
        { "move", [&] { slider->mouseMove (mouseAt (*slider, { 6, 5 }, {})); } },
        { "down", [&] { press (*slider, { 6, 5 }, leftButton); } },
        { "drag", [&] { drag (*slider, { 6, 5 }, { 40, 5 }, leftButton); } },
        { "up", [&] { release (*slider, { 6, 5 }, { 40, 5 }, leftButton); } },
        { "right down", [&] { press (*slider, { 6, 5 }, rightButton); } },
        { "right up", [&] { release (*slider, { 6, 5 }, { 6, 5 }, rightButton); } },
        { "exit", [&] { slider->mouseExit (mouseAt (*slider, { 5, 40 }, {})); } },
    };

    for (const auto& [name, event] : events)
    {
        // Cleared before each event, so an earlier repaint can't satisfy the check for a later
        // one.
        repainted.clear();
        event();
        EXPECT_TRUE (repaintedArea()) << name;
    }

    // Without a parent there is nothing to repaint.
    VarnelSlider loose ("Loose", false, true, {}, false, false);
    loose.setLabelText ("x");
    EXPECT_EQ (loose.labelText, "x");
}

//==============================================================================
TEST (VarnelSlider, OnlyTheLeftButtonMovesIt)
{
    for (const auto buttons : { rightButton, middleButton })
    {
        auto slider = makeSlider (false, false);
        SliderRecorder recorder;
        slider->addListener (&recorder);
        // With the left button this press would set 76, so an unchanged 0 shows that the button
        // was ignored.
        press (*slider, { 80, 9 }, buttons);
        drag (*slider, { 80, 9 }, { 90, 9 }, buttons);
        release (*slider, { 80, 9 }, { 90, 9 }, buttons);
        EXPECT_EQ (slider->getValue(), 0);
        EXPECT_TRUE (recorder.values.empty());
        EXPECT_EQ (recorder.dragStarts, 0);
    }

    auto slider = makeSlider (false, false);
    SliderRecorder recorder;
    slider->addListener (&recorder);
    press (*slider, { 80, 9 }, leftButton);
    release (*slider, { 80, 9 }, { 80, 9 }, leftButton);
    // The handle's centre lies at 4 + value, so a press at x = 80 gives 80 - 4 = 76. The value is
    // recorded once: releasing at the same point adds no second notification.
    EXPECT_EQ (slider->getValue(), 76);   // the handle's centre follows the pointer
    EXPECT_EQ (recorder.values, std::vector<double> { 76 });
    EXPECT_EQ (recorder.dragStarts, 1);
    EXPECT_EQ (recorder.dragEnds, 1);
}

TEST (VarnelSlider, DoubleClickResets)
{
    for (const bool bipolar : { true, false })
    {
        auto slider = makeSlider (bipolar, false);
        // Replaces the 0 to 92 range so that the two reset targets differ: zero for a bipolar
        // slider, the minimum -1000 for a unipolar one.
        slider->setRange (-1000, 1000, 1);
        slider->setValue (-500, juce::dontSendNotification);
        SliderRecorder recorder;
        slider->addListener (&recorder);

        doubleClick (*slider, rightButton);
        EXPECT_EQ (slider->getValue(), -500);

        doubleClick (*slider, leftButton);
        const double expected = bipolar ? 0 : -1000;
        EXPECT_EQ (slider->getValue(), expected);
        // The change notification may still be queued as a message, so the queue is drained before
        // the recorder is read.
        dispatchPendingMessages();
        EXPECT_EQ (recorder.values, std::vector<double> { expected });
    }
}

TEST (VarnelSlider, RefreshLeavesOnlyAHeldSliderAlone)
{
    auto slider = makeSlider (true, false);
    SliderRecorder recorder;
    slider->addListener (&recorder);

    // The return value tells whether the refresh was taken: true here, false while the left button
    // holds the slider.
    EXPECT_TRUE (slider->refreshValue (30));

    // A pointer resting over it does not stop it following the processor.
    slider->mouseEnter (mouseAt (*slider, { 5, 5 }, {}));
    slider->mouseMove (mouseAt (*slider, { 6, 5 }, {}));
    EXPECT_TRUE (slider->refreshValue (60));
    EXPECT_EQ (slider->getValue(), 60);

    // Held: the refresh would snap the handle back under the user's drag.
    press (*slider, { 40, 9 }, leftButton);
    EXPECT_TRUE (slider->isHeld());
    const double pressed = slider->getValue();
    EXPECT_FALSE (slider->refreshValue (80));
    EXPECT_EQ (slider->getValue(), pressed);
    release (*slider, { 40, 9 }, { 40, 9 }, leftButton);
    EXPECT_FALSE (slider->isHeld());
    EXPECT_TRUE (slider->refreshValue (80));
    EXPECT_EQ (slider->getValue(), 80);

    // A right press is no hold.
    press (*slider, { 40, 9 }, rightButton);
    EXPECT_FALSE (slider->isHeld());
    EXPECT_TRUE (slider->refreshValue (10));
    release (*slider, { 40, 9 }, { 40, 9 }, rightButton);

    slider->mouseExit (mouseAt (*slider, { 5, 40 }, {}));
    // Values set by a refresh must not reach the listeners. The user's own press may appear here,
    // so the list is searched for the four refresh values and not expected to be empty.
    for (const double v : recorder.values)
        EXPECT_TRUE (v != 30 && v != 60 && v != 80 && v != 10) << v;
}

//==============================================================================
namespace
{
// A child that notes the look-and-feel changes it inherits from its parent.
struct LookAndFeelWatcher : juce::Component
{
    void lookAndFeelChanged() override
    {
        ++changes;
        // Looks up the look in force at the moment of the call, which for a child without its own
        // comes from its parents.
        current = &getLookAndFeel();
    }
    int changes = 0;
    juce::LookAndFeel* current = nullptr;
};
} // namespace

TEST (VarnelSlider, DetachesItsOwnLookAndFeelBeforeItIsDestroyed)
{
    auto slider = makeSlider (false, false);
    LookAndFeelWatcher watcher;
    slider->addAndMakeVisible (watcher);
    // Drops what adding the child may have caused, so the count covers the destruction alone.
    watcher.changes = 0;
    // Kept for comparing addresses; after the reset it must not be dereferenced.
    const juce::LookAndFeel* own = &slider->lookAndFeel;

    // The watcher is a local that outlives the slider, so its notes can still be read afterwards.
    slider.reset();

    // The slider told its children of a change back to an outer look while
    // its own was still alive.
    EXPECT_GE (watcher.changes, 1);
    EXPECT_NE (watcher.current, own);
    // The slider has no parent here, so the outer look it falls back to is JUCE's default.
    EXPECT_EQ (watcher.current, &juce::LookAndFeel::getDefaultLookAndFeel());
}

TEST (VarnelSlider, LookAndFeelDrawsOtherSlidersAsJuceDoes)
{
    // This look is applied to an ordinary juce::Slider, which has none of the handle fields, so
    // the radius must match what LookAndFeel_V4 returns for the same slider.
    VarnelSlider::SliderLookAndFeel look;
    juce::Slider plain;
    plain.setLookAndFeel (&look);
    juce::LookAndFeel_V4 reference;
    EXPECT_EQ (look.getSliderThumbRadius (plain), reference.getSliderThumbRadius (plain));
    // A component doesn't own its look, so the slider lets go of it before the look is destroyed.
    plain.setLookAndFeel (nullptr);
}
