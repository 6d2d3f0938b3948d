/*
 * Checks a slider-based knob and its wheel variant by driving the widget directly and reading back
 * what it paints. The pixel tests swap the pictures for synthetic strips whose colours encode a
 * frame number and a strip tag, so a painted pixel reveals which frame of which strip ended up on
 * top. The mouse tests send press, drag, release and double-click events to a knob with a recorder
 * attached, then compare the value and the recorded notifications. Values are set up without
 * notification, so whatever the recorder holds was caused by the step under test.
 */
#include "editor/widgets/support/SliderRecorder.h"
#include "editor/widgets/support/WidgetTestSupport.h"
#include "widgets/VarnelKnob.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <limits>
#include <memory>

using namespace widgettest;

namespace
{
// A 128-frame strip of frameWidth x frameHeight frames, transparent except
// the given columns, which hold the colour (frame number, tag, 0).
juce::Image frameStrip (int frameWidth, int frameHeight, std::initializer_list<int> columns, int tag)
{
    // Cleared on creation, so columns that are not listed keep alpha 0, which probeAt reports as
    // nothing drawn.
    juce::Image strip (juce::Image::ARGB, frameWidth, frameHeight * 128, true, juce::SoftwareImageType());
    // Frames are stacked downwards: with frames 3 pixels high, frame 64 starts at row 192. Frame
    // numbers stop at 127, so they fit the red byte unchanged.
    for (int frame = 0; frame < 128; ++frame)
        for (const int x : columns)
            for (int y = 0; y < frameHeight; ++y)
                strip.setPixelAt (x, frame * frameHeight + y, juce::Colour ((juce::uint8) frame, (juce::uint8) tag, 0));
    return strip;
}

// Green values that tell the strips apart. They must stay distinct, or the layering checks could
// no longer name the topmost strip.
constexpr int bodyTag = 10, arcTag = 20, pointerTag = 30, wheelTag = 40;

// A knob over synthetic strips of 4 x 3 frames: column 0 is covered by all
// three strips, column 1 by body and arc, column 2 by the body alone.
std::unique_ptr<VarnelKnob> makeKnob (bool bipolar = false, int minimum = 0, int maximum = 127)
{
    // The second argument chooses the bipolar reset, the third the wheel form, and the last the
    // double-size pictures.
    auto knob = std::make_unique<VarnelKnob> ("Cutoff", bipolar, false, "tip", false);
    knob->setRange (minimum, maximum, 1);
    knob->setBounds (0, 0, 58, 62);
    knob->setVisible (true);
    // Has no opaque column, so a coloured pixel in a painted knob must come from one of the three
    // strips below.
    knob->sizeStrip = frameStrip (4, 3, {}, 0);
    knob->bodyStrip = frameStrip (4, 3, { 0, 1, 2 }, bodyTag);
    knob->arcStrip = frameStrip (4, 3, { 0, 1 }, arcTag);
    knob->pointerStrip = frameStrip (4, 3, { 0 }, pointerTag);
    knob->fontImage = {};
    return knob;
}

// Keeps the strips the constructor loaded. A test that probes wheel pixels has to replace
// sizeStrip first, since the wheel draws from that one.
std::unique_ptr<VarnelKnob> makeWheel (bool springBack, int minimum, int maximum)
{
    auto wheelKnob = std::make_unique<VarnelKnob> (springBack ? "Pitch Bend" : "Modulation", false, true, juce::String(), false);
    wheelKnob->setRange (minimum, maximum, 1);
    wheelKnob->setValue (0, juce::dontSendNotification);
    wheelKnob->springBack = springBack;
    wheelKnob->setBounds (0, 0, 20, 74);
    wheelKnob->setVisible (true);
    return wheelKnob;
}

struct Probe
{
    // Red channel of the pixel, or -1 where nothing was drawn.
    int frame;
    int tag;
};

Probe probeAt (const juce::Image& image, int x, int y)
{
    const auto c = image.getPixelAt (x, y);
    // Alpha has to be tested first: a transparent pixel could otherwise pass for frame 0, whose
    // red is also 0.
    if (c.getAlpha() == 0)
        return { -1, 0 };
    return { c.getRed(), c.getGreen() };
}
} // namespace

//==============================================================================
TEST (VarnelKnob, ConstructedAsARotaryDragWithoutTextBox)
{
    VarnelKnob knob ("Cutoff", true, false, "Filter cutoff", false);
    EXPECT_EQ (knob.getSliderStyle(), juce::Slider::RotaryVerticalDrag);
    EXPECT_EQ (knob.getTextBoxPosition(), juce::Slider::NoTextBox);
    EXPECT_EQ (knob.getTooltip(), "Filter cutoff");
    EXPECT_FALSE (knob.springBack);
    // A negative monitor value means there is no modulated value, so a new knob's arc starts out
    // following the knob itself.
    EXPECT_EQ (knob.monitorValue, -1.0f);
    EXPECT_EQ (knob.parameterIndex, -1);
    EXPECT_EQ (knob.attributeIndex, -1);

    // The skin's pictures: 128 frames of 46 x 46, twice that at double size.
    EXPECT_EQ (knob.sizeStrip.getWidth(), 46);
    EXPECT_EQ (knob.sizeStrip.getHeight(), 46 * 128);
    EXPECT_TRUE (knob.arcStrip.isValid());
    VarnelKnob twin ("Cutoff", false, false, {}, true);
    EXPECT_EQ (twin.bodyStrip.getWidth(), 92);

    VarnelKnob wheelKnob ("Modulation", false, true, {}, false);
    EXPECT_EQ (wheelKnob.sizeStrip.getWidth(), 20);
    EXPECT_EQ (wheelKnob.sizeStrip.getHeight(), 74 * 128);
    // A wheel is drawn from one strip, so it has no arc picture.
    EXPECT_FALSE (wheelKnob.arcStrip.isValid());
}

TEST (VarnelKnob, ValueFrames)
{
    // The expected frame is the proportion of the range times 128, rounded down and capped at 127.
    // For -8192..8191 at 0 that is 8192 / 16383 x 128 = 64.004, so frame 64.
    const struct
    {
        int minimum, maximum;
        double value;
        int frame;
    } cases[] = {
        { 0, 127, 0, 0 },
        { 0, 127, 127, 127 },          // proportion 1 is capped at the last frame
        { 0, 127, 64, 64 },            // 64 / 127 x 128 = 64.5
        { 0, 127, 1, 1 },              // 1.008
        { 0, 1, 1, 127 },
        { -8192, 8191, 0, 64 },
        { -8192, 8191, -8192, 0 },
        { -8192, 8191, 8191, 127 },
        { -1000, 1000, -993, 0 },      // 7 / 2000 x 128 = 0.448
        { 5, 5, 5, 0 },                // a range without extent draws frame 0
    };

    for (const auto& c : cases)
    {
        auto knob = makeKnob (false, c.minimum, c.maximum);
        knob->setValue (c.value, juce::dontSendNotification);
        const auto label = juce::String (c.minimum) + ".." + juce::String (c.maximum) + " at " + juce::String (c.value);
        EXPECT_EQ (knob->valueFrame(), c.frame) << label;

        const auto image = paintToImage (*knob);
        // The first pixel of the pointer, then the bottom row of the body. A source offset that is
        // wrong by even one row would show a neighbouring frame's number in one of the two.
        EXPECT_EQ (probeAt (image, 5, 0).frame, c.frame) << label;
        EXPECT_EQ (probeAt (image, 7, 2).frame, c.frame) << label;
    }
}

TEST (VarnelKnob, ArcFollowsTheMonitorValueOrTheKnob)
{
    // NaN fails every ordered comparison and must end up with the negative values. Infinity has to
    // be capped before it becomes an int, because that conversion is undefined for values out of
    // range.
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr float inf = std::numeric_limits<float>::infinity();
    const struct
    {
        float monitor;
        int arcFrame;
    } cases[] = {
        { -1.0f, 32 }, { -0.001f, 32 }, { nan, 32 },   // no modulated value: the value's frame
        { 0.0f, 0 },                                   // exactly 0 no longer follows
        { 0.5f, 64 }, { 0.999f, 127 }, { 1.0f, 127 }, { 2.0f, 127 }, { inf, 127 },
    };

    for (const auto& c : cases)
    {
        auto knob = makeKnob();
        // 32 / 127 x 128 = 32.25, frame 32. No monitor value from 0 upwards in the table yields
        // 32, so the arc's frame shows which source it followed.
        knob->setValue (32, juce::dontSendNotification);
        knob->monitorValue = c.monitor;
        EXPECT_EQ (knob->arcFrame(), c.arcFrame) << c.monitor;

        // Body below, arc above it, pointer on top; all at (5, 0), one frame high.
        const auto image = paintToImage (*knob);
        const auto pointer = probeAt (image, 5, 0);
        const auto arc = probeAt (image, 6, 0);
        const auto body = probeAt (image, 7, 0);
        EXPECT_EQ (pointer.tag, pointerTag);
        EXPECT_EQ (pointer.frame, 32);
        EXPECT_EQ (arc.tag, arcTag);
        EXPECT_EQ (arc.frame, c.arcFrame) << c.monitor;
        EXPECT_EQ (body.tag, bodyTag);
        EXPECT_EQ (body.frame, 32);
        // The surroundings stay empty: one pixel left of the frame, its unpainted fourth column,
        // and the row below, where the next frame would show if too much of the strip were copied.
        EXPECT_EQ (probeAt (image, 4, 0).frame, -1);
        EXPECT_EQ (probeAt (image, 8, 0).frame, -1);
        EXPECT_EQ (probeAt (image, 5, 3).frame, -1);
    }
}

TEST (VarnelKnob, ValueTextIsCentredBelowTheKnob)
{
    const struct
    {
        // Glyphs advance 6 pixels and the knob's centre is at 29. Six characters take 36 pixels,
        // so they start at 29 - 18 = 11 and cover 35, the last pixel being the gap.
        const char* text;
        juce::Rectangle<int> drawn;
    } cases[] = {
        { "ABC", { 20, 50, 17, 10 } },    // 29 - 18 / 2; each glyph 5 of its 6 pixels
        { "AB", { 23, 50, 11, 10 } },
        { "-64.5%", { 11, 50, 35, 10 } },
    };

    for (const auto& c : cases)
    {
        auto knob = makeKnob();
        // With the strips gone, the glyphs are all that can be painted, so the white bounds are
        // the bounds of the text.
        knob->bodyStrip = knob->arcStrip = knob->pointerStrip = {};
        // A solid font fills the whole glyph cell, which keeps the measured bounds independent of
        // letter shapes.
        knob->fontImage = solidImage (570, 10, juce::Colours::white);
        knob->valueText = c.text;
        EXPECT_EQ (boundsOf (paintToImage (*knob), juce::Colours::white), c.drawn) << c.text;
    }
}

TEST (VarnelKnob, AtDoubleSizeItKeepsItsLogicalSize)
{
    VarnelKnob knob ("Cutoff", false, false, {}, true);
    knob.setBounds (0, 0, 58, 62);
    knob.setVisible (true);
    knob.sizeStrip = frameStrip (8, 8, {}, 0);
    knob.bodyStrip = frameStrip (8, 8, { 0, 1, 2, 3, 4, 5, 6, 7 }, bodyTag);
    knob.arcStrip = knob.pointerStrip = {};
    knob.fontImage = {};

    const auto image = paintToImage (knob);
    // A frame of 8 x 8 picture pixels covers 4 x 4 logical ones, while the offset of 5 is not
    // halved.
    EXPECT_EQ (boundsWhere (image, [] (juce::Colour c) { return c.getAlpha() > 0; }), juce::Rectangle<int> (5, 0, 4, 4));

    // With the skin's own double-size strips: 46 x 46 logical pixels.
    VarnelKnob skinned ("Cutoff", true, false, {}, true);
    skinned.setBounds (0, 0, 58, 62);
    skinned.setVisible (true);
    const auto drawn = boundsWhere (paintToImage (skinned), [] (juce::Colour c) { return c.getAlpha() > 0; });
    // Containment rather than equality, because transparent margins in the picture make the
    // painted bounds smaller than the frame.
    EXPECT_TRUE (juce::Rectangle<int> (5, 0, 46, 46).contains (drawn)) << drawn.toString();
    EXPECT_FALSE (drawn.isEmpty());
}

TEST (VarnelKnob, WheelDrawsOneFrameAcrossItsWidthAndNoText)
{
    auto wheelKnob = makeWheel (false, 0, 127);
    // Five times as wide as the 2 x 5 frame below. The probes at x 1, 5 and 8 need it stretched
    // across the width, while the empty pixel at y 6 shows that the height is not stretched to
    // fill the wheel.
    wheelKnob->setBounds (0, 0, 10, 20);
    wheelKnob->sizeStrip = frameStrip (2, 5, { 0, 1 }, wheelTag);
    wheelKnob->fontImage = solidImage (570, 10, juce::Colours::white);
    wheelKnob->valueText = "127";
    wheelKnob->setValue (127, juce::dontSendNotification);

    const auto image = paintToImage (*wheelKnob);
    for (const int x : { 1, 5, 8 })
    {
        EXPECT_EQ (probeAt (image, x, 2).frame, 127);
        EXPECT_EQ (probeAt (image, x, 2).tag, wheelTag);
    }
    EXPECT_EQ (probeAt (image, 5, 6).frame, -1);
    // Text and a white font are both set, so the absence of white proves that a wheel skips its
    // text.
    EXPECT_TRUE (boundsOf (image, juce::Colours::white).isEmpty());
}

TEST (VarnelKnob, DoubleClickResets)
{
    const struct
    {
        // Bipolar knobs reset to the middle of the range, others to the minimum. The middle of
        // -64..63 is -0.5, which rounds up to 0 on the interval of 1.
        bool bipolar;
        int minimum, maximum;
        double start, expected;
    } cases[] = {
        { true, 0, 127, 10, 64 },          // 63.5, rounded to the interval
        { false, 0, 127, 100, 0 },
        { true, -64, 63, 20, 0 },
        { false, 10, 20, 15, 10 },
        { true, -8192, 8191, 100, 0 },
    };

    for (const auto& c : cases)
    {
        auto knob = makeKnob (c.bipolar, c.minimum, c.maximum);
        knob->setValue (c.start, juce::dontSendNotification);
        SliderRecorder recorder;
        knob->addListener (&recorder);

        doubleClick (*knob, leftButton);
        EXPECT_EQ (knob->getValue(), c.expected);
        // The value changes at once, but the notification may still be queued, so it is delivered
        // before the recorder is read. Exactly one entry is expected: the two presses must not
        // report values of their own.
        dispatchPendingMessages();
        EXPECT_EQ (recorder.values, std::vector<double> { c.expected });
    }

    // The right button's double-click belongs to the editor.
    auto knob = makeKnob (true);
    knob->setValue (10, juce::dontSendNotification);
    doubleClick (*knob, rightButton);
    EXPECT_EQ (knob->getValue(), 10);
}

TEST (VarnelKnob, OnlyTheLeftButtonTurnsIt)
{
    // The last entry holds left and right together: an additional right button is enough to stop
    // the knob from turning.
    for (const auto buttons : { rightButton, middleButton, with (leftButton, juce::ModifierKeys::rightButtonModifier) })
    {
        auto knob = makeKnob();
        knob->setValue (10, juce::dontSendNotification);
        SliderRecorder recorder;
        knob->addListener (&recorder);

        press (*knob, { 29, 40 }, buttons);
        drag (*knob, { 29, 40 }, { 29, 0 }, buttons);
        release (*knob, { 29, 40 }, { 29, 0 }, buttons);

        EXPECT_EQ (knob->getValue(), 10);
        EXPECT_TRUE (recorder.values.empty());
        // An ignored button must not open or close a drag either, even though the value stays put.
        EXPECT_EQ (recorder.dragStarts, 0);
        EXPECT_EQ (recorder.dragEnds, 0);
    }

    auto knob = makeKnob();
    knob->setValue (10, juce::dontSendNotification);
    SliderRecorder recorder;
    knob->addListener (&recorder);
    press (*knob, { 29, 40 }, leftButton);
    drag (*knob, { 29, 40 }, { 29, 0 }, leftButton);
    release (*knob, { 29, 40 }, { 29, 0 }, leftButton);
    EXPECT_GT (knob->getValue(), 10);   // dragging up turns it up
    EXPECT_FALSE (recorder.values.empty());
    EXPECT_EQ (recorder.dragStarts, 1);
    EXPECT_EQ (recorder.dragEnds, 1);
}

TEST (VarnelKnob, PitchWheelSpringsBackOnReleaseModulationWheelStays)
{
    auto pitch = makeWheel (true, -8192, 8191);
    pitch->setValue (3000, juce::dontSendNotification);
    SliderRecorder recorder;
    pitch->addListener (&recorder);

    // Pressed and released on the same spot: the spring does not depend on the pointer having
    // moved.
    press (*pitch, { 10, 30 }, leftButton);
    release (*pitch, { 10, 30 }, { 10, 30 }, leftButton);
    // Told synchronously, before the release returned.
    EXPECT_EQ (pitch->getValue(), 0);
    // No messages are dispatched here, so a queued notification would leave the recorder empty and
    // fail the test.
    EXPECT_EQ (recorder.values, std::vector<double> { 0 });

    auto modulation = makeWheel (false, 0, 127);
    modulation->setValue (90, juce::dontSendNotification);
    press (*modulation, { 10, 30 }, leftButton);
    release (*modulation, { 10, 30 }, { 10, 30 }, leftButton);
    EXPECT_EQ (modulation->getValue(), 90);

    // A right click on the pitch wheel is no release of a drag.
    pitch->setValue (500, juce::dontSendNotification);
    press (*pitch, { 10, 30 }, rightButton);
    release (*pitch, { 10, 30 }, { 10, 30 }, rightButton);
    EXPECT_EQ (pitch->getValue(), 500);
}

TEST (VarnelKnob, RefreshLeavesOnlyAHeldKnobAlone)
{
    auto modulation = makeWheel (false, 0, 127);
    SliderRecorder recorder;
    // Attached before the first refresh, so a refresh that notified listeners would leave its 40
    // or 115 in the record checked at the end.
    modulation->addListener (&recorder);

    // The result tells whether the knob took a new value: true for a change, false when it is
    // equal or the knob is held.
    EXPECT_TRUE (modulation->refreshValue (40));
    EXPECT_EQ (modulation->getValue(), 40);
    EXPECT_FALSE (modulation->refreshValue (40));   // unchanged: nothing to do

    // Being dragged: the refresh would snap it back to the last value the
    // audio thread saw.
    press (*modulation, { 10, 30 }, leftButton);
    drag (*modulation, { 10, 30 }, { 10, 0 }, leftButton);
    // Read back instead of assumed, so the test does not depend on how far a 30 pixel drag turns
    // the wheel.
    const double dragged = modulation->getValue();
    EXPECT_GT (dragged, 40);
    EXPECT_FALSE (modulation->refreshValue (40));
    EXPECT_EQ (modulation->getValue(), dragged);
    release (*modulation, { 10, 30 }, { 10, 0 }, leftButton);

    // The same call that was refused during the drag works once the button is up, so the hold ends
    // with the release.
    EXPECT_TRUE (modulation->refreshValue (40));
    EXPECT_EQ (modulation->getValue(), 40);

    // A pointer resting over it: the knob still follows the processor, so
    // that a drag begun there starts from the processor's value.
    modulation->mouseEnter (mouseAt (*modulation, { 10, 10 }, {}));
    modulation->mouseMove (mouseAt (*modulation, { 11, 10 }, {}));
    EXPECT_TRUE (modulation->refreshValue (115));
    EXPECT_EQ (modulation->getValue(), 115);
    EXPECT_EQ (modulation->valueFrame(), 115);
    press (*modulation, { 10, 30 }, leftButton);
    drag (*modulation, { 10, 30 }, { 10, 25 }, leftButton);
    release (*modulation, { 10, 30 }, { 10, 25 }, leftButton);
    // Five pixels may be too little for a whole step, so staying at 115 is accepted. A drag begun
    // from the old 40 would end well below.
    EXPECT_GE (modulation->getValue(), 115);
    modulation->mouseExit (mouseAt (*modulation, { 30, 10 }, {}));

    // Only the user's drags reached the listener.
    for (const double v : recorder.values)
        EXPECT_TRUE (v != 40 && v != 115) << v;
}
