#include "editor/widgets/support/PaintProbe.h"
#include "editor/widgets/support/SyntheticMouse.h"

#include "widgets/ArpSteps.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

namespace
{
using paintProbe::near;
using syntheticMouse::event;

// What JUCE 7 reports for one notch of an ordinary mouse wheel.
#if JUCE_WINDOWS
constexpr float notch = 0.5f * 120.0f / 256.0f;
#else
constexpr float notch = 50.0f / 256.0f;   // X11
#endif

constexpr int footerY = 140;

// The middle of step s, and a point inside its tie handle (the right five
// pixels of its cell).
int middleOf (int step) { return 19 * step + 10; }
int handleOf (int step) { return 19 * step + 16; }

struct Counter : ArpSteps::Listener
{
    void stepsChanged (ArpSteps* steps) override
    {
        EXPECT_NE (steps, nullptr);
        ++calls;
        if (action)
            action();
    }
    int calls = 0;
    std::function<void()> action;
};

struct StepEditor
{
    StepEditor()
    {
        steps->setSize (608, 156);
        steps->addListener (&counter);
    }

    std::array<int, ArpSteps::stepCount>& velocity() { return steps->rows[0]; }

    void press (int x, int y, juce::ModifierKeys mods = syntheticMouse::left)
    {
        steps->mouseDown (event (*steps, x, y, mods));
    }
    void drag (int x, int y, juce::ModifierKeys mods = syntheticMouse::left)
    {
        steps->mouseDrag (event (*steps, x, y, mods));
    }
    void release (int x, int y, juce::ModifierKeys mods = syntheticMouse::left)
    {
        steps->mouseUp (event (*steps, x, y, mods));
    }
    void wheel (int x, float deltaY)
    {
        steps->mouseWheelMove (event (*steps, x, 60, {}), syntheticMouse::wheel (deltaY));
    }

    std::unique_ptr<ArpSteps> steps = std::make_unique<ArpSteps>();
    Counter counter;
};

} // namespace

TEST (ArpSteps, StartsEmptyWithSixteenStepsAndTheStandardFooter)
{
    ArpSteps steps;

    for (const auto& row : steps.rows)
        for (const int value : row)
            EXPECT_EQ (value, 0);
    for (const bool flag : steps.glide)
        EXPECT_FALSE (flag);
    EXPECT_EQ (steps.lengths, (std::array<int, 3> { 16, 16, 16 }));
    EXPECT_EQ (steps.playingStep, -1);
    EXPECT_EQ (steps.editRow, 0);
    EXPECT_EQ (steps.footerImage.getWidth(), 609);
    EXPECT_EQ (steps.footerImage.getHeight(), 20);
}

TEST (ArpSteps, StepUnderAPosition)
{
    const std::vector<std::pair<int, int>> cases {
        { INT_MIN, 0 }, { -40, 0 }, { 0, 0 }, { 1, 0 }, { 19, 0 }, { 20, 1 }, { 39, 2 },
        { 590, 31 }, { 608, 31 }, { 700, 31 }, { INT_MAX, 31 },
    };
    for (const auto& [x, step] : cases)
        EXPECT_EQ (ArpSteps::stepAt (x), step) << "x " << x;
}

// A bar at step 3 (value 60) tied over steps 4 and 5, a single bar of 40 at
// step 8, nothing else; 16 steps.
TEST (ArpSteps, TieHandleIsTheRightEdgeOfAChainsLastBar)
{
    ArpSteps steps;
    steps.rows[0][3] = 60;
    steps.rows[0][4] = ArpSteps::tie;
    steps.rows[0][5] = ArpSteps::tie;
    steps.rows[0][8] = 40;
    steps.rows[0][20] = 90;   // beyond the lane's length
    steps.rows[1][10] = 90;   // another lane

    struct Case { int x, y; bool handle; };
    const std::vector<Case> cases {
        { 110, 100, true },   // step 5, first pixel of its handle
        { 114, 100, true },   // step 5, last pixel of its cell
        { 109, 100, false },  // step 5, one pixel left of the handle
        { 110, 0, true },     // a tie ends the chain: its "height" is all of the bar area
        { 72, 100, false },   // step 3 is followed by a tie
        { 91, 100, false },   // step 4 likewise
        { 167, 88, true },    // step 8, at the bar's top
        { 167, 87, false },   // step 8, above the bar
        { 167, 130, true },   // below the baseline still counts
        { 186, 120, false },  // step 9 is off
        { 395, 100, false },  // step 20 is beyond the length
        { 205, 100, false },  // step 10 is set in another lane only
        { 0, 100, false },
        { -5, 100, false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (steps.isOverTieHandle (c.x, c.y), c.handle) << c.x << ", " << c.y;

    // The modulation lanes have no room for a tie: no handle there, not even
    // on a bar at the lane's last step.
    for (const int lane : { 1, 2 })
    {
        steps.editRow = lane;
        steps.rows[(size_t) lane][10] = 90;
        EXPECT_FALSE (steps.isOverTieHandle (205, 100)) << lane;
        steps.lengths[(size_t) lane] = 11;
        EXPECT_FALSE (steps.isOverTieHandle (205, 100)) << lane;
    }
}

// A drag from the right edge of a modulation bar draws values like any other
// drag: nothing becomes a tie, and the steps keep values of 0..127.
TEST (ArpSteps, ModulationLanesDrawWhereTheVelocityLaneTies)
{
    for (const int lane : { 1, 2 })
    {
        StepEditor editor;
        editor.steps->editRow = lane;
        auto& row = editor.steps->rows[(size_t) lane];
        row[3] = 60;
        row[4] = 50;
        row[5] = 40;

        editor.steps->mouseMove (event (*editor.steps, handleOf (3), 100, {}));
        EXPECT_EQ (editor.steps->getMouseCursor(), juce::MouseCursor (juce::MouseCursor::NormalCursor));

        editor.press (handleOf (3), 100);
        editor.drag (middleOf (5), 100);
        editor.release (middleOf (5), 100);

        EXPECT_EQ ((std::vector<int> (row.begin() + 3, row.begin() + 6)), (std::vector<int> { 27, 50, 27 }))
            << "lane " << lane;
        for (const auto& r : editor.steps->rows)
            for (const int value : r)
                EXPECT_TRUE (value >= 0 && value <= ArpSteps::maxValue) << "lane " << lane << ": " << value;
    }
}

TEST (ArpSteps, CursorShowsTheTieHandle)
{
    ArpSteps steps;
    steps.setSize (608, 156);
    steps.rows[0][2] = 100;

    steps.mouseMove (event (steps, handleOf (2), 80, {}));
    EXPECT_EQ (steps.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::RightEdgeResizeCursor));
    steps.mouseMove (event (steps, middleOf (2), 80, {}));
    EXPECT_EQ (steps.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::NormalCursor));
}

TEST (ArpSteps, FooterSwitchesStepsOffAndBackOn)
{
    StepEditor editor;
    auto& row = editor.velocity();
    row[2] = 77;
    row[3] = 60;
    row[4] = ArpSteps::tie;
    row[5] = ArpSteps::tie;
    row[6] = 90;

    // On with a value: off, and back with that value.
    editor.press (middleOf (2), footerY);
    EXPECT_EQ (row[2], 0);
    editor.press (middleOf (2), footerY);
    EXPECT_EQ (row[2], 77);

    // A tied note switched off at its head takes its ties with it, and no
    // more: step 6 is a note of its own.
    editor.press (middleOf (3), footerY);
    EXPECT_EQ ((std::vector<int> { row[3], row[4], row[5], row[6] }), (std::vector<int> { 0, 0, 0, 90 }));
    editor.press (middleOf (3), footerY);
    EXPECT_EQ ((std::vector<int> { row[3], row[4], row[5] }), (std::vector<int> { 60, 0, 0 }));
    EXPECT_EQ (editor.counter.calls, 4);

    // Switched off in the middle of a chain, the tie itself went to the
    // backup: it comes back at full height.
    row[4] = ArpSteps::tie;
    row[5] = ArpSteps::tie;
    editor.press (middleOf (4), footerY);
    EXPECT_EQ ((std::vector<int> { row[3], row[4], row[5] }), (std::vector<int> { 60, 0, 0 }));
    editor.press (middleOf (4), footerY);
    EXPECT_EQ (row[4], 127);

    // A step that never had a value comes on at full height.
    editor.press (middleOf (9), 154);
    EXPECT_EQ (row[9], 127);
    EXPECT_EQ (editor.counter.calls, 7);

    // Beyond the lane's length the footer does nothing.
    editor.press (middleOf (20), footerY);
    EXPECT_EQ (row[20], 0);
    EXPECT_EQ (editor.counter.calls, 7);
}

TEST (ArpSteps, FooterWorksOnTheEditLaneOnly)
{
    StepEditor editor;
    editor.steps->editRow = 2;
    editor.steps->lengths = { 32, 32, 4 };
    editor.steps->rows[0][1] = 50;
    editor.steps->rows[2][1] = 30;

    editor.press (middleOf (1), footerY);
    EXPECT_EQ (editor.steps->rows[2][1], 0);
    EXPECT_EQ (editor.steps->rows[0][1], 50);

    // The edit lane's own length counts.
    editor.press (middleOf (5), footerY);
    EXPECT_EQ (editor.steps->rows[2][5], 0);
    EXPECT_EQ (editor.counter.calls, 1);
}

TEST (ArpSteps, DrawingSetsValuesFromTheHeight)
{
    struct Case { int y, value; };
    const std::vector<Case> cases { { -30, 127 }, { 0, 127 }, { 1, 126 }, { 27, 100 }, { 126, 1 }, { 127, 0 }, { 134, 0 } };

    for (const auto& c : cases)
    {
        StepEditor editor;
        editor.velocity()[7] = 55;
        editor.press (middleOf (7), c.y);
        EXPECT_EQ (editor.velocity()[7], c.value) << "y " << c.y;
        EXPECT_EQ (editor.counter.calls, 1);
    }
}

TEST (ArpSteps, DraggingPaintsAcrossStepsAndStopsAtTheLength)
{
    StepEditor editor;
    auto& row = editor.velocity();
    row[3] = 60;
    row[4] = ArpSteps::tie;

    editor.press (middleOf (0), 27);
    editor.drag (middleOf (1), 47);
    editor.drag (middleOf (2), 67);
    editor.drag (middleOf (4), 7);    // a tie: its head takes the value
    editor.drag (middleOf (16), 7);   // beyond the length: nothing
    editor.drag (middleOf (5), 200);  // the bottom switches a step off

    EXPECT_EQ ((std::vector<int> (row.begin(), row.begin() + 6)), (std::vector<int> { 100, 80, 60, 120, ArpSteps::tie, 0 }));
    EXPECT_EQ (row[16], 0);
    EXPECT_EQ (editor.counter.calls, 5);

    // After the release a drag does nothing until the next press, and only
    // the left button draws.
    editor.release (middleOf (5), 200);
    editor.drag (middleOf (6), 27);
    editor.press (middleOf (6), 27, syntheticMouse::right);
    editor.drag (middleOf (6), 27, syntheticMouse::right);
    editor.press (middleOf (7), footerY, syntheticMouse::right);
    editor.press (middleOf (7), 27, syntheticMouse::middle);
    EXPECT_EQ (row[6], 0);
    EXPECT_EQ (row[7], 0);
    EXPECT_EQ (editor.counter.calls, 5);

    // A press of the left button draws; a drag with the right one does not.
    editor.press (middleOf (8), 27);
    editor.drag (middleOf (9), 27, syntheticMouse::right);
    EXPECT_EQ (row[8], 100);
    EXPECT_EQ (row[9], 0);
    EXPECT_EQ (editor.counter.calls, 6);
}

TEST (ArpSteps, TieDragExtendsAndShrinksTheChain)
{
    StepEditor editor;
    editor.steps->lengths = { 8, 8, 8 };
    auto& row = editor.velocity();
    row[3] = 60;
    row[4] = 50;
    row[5] = 0;
    row[6] = 80;

    editor.press (handleOf (3), 100);
    EXPECT_EQ (editor.counter.calls, 0) << "grabbing the handle changes nothing yet";

    const auto stepsFrom3 = [&row] { return std::vector<int> (row.begin() + 3, row.begin() + 9); };
    const int t = ArpSteps::tie;

    editor.drag (middleOf (5), 100);
    EXPECT_EQ (stepsFrom3(), (std::vector<int> { 60, t, t, 80, 0, 0 }));
    editor.drag (middleOf (4), 100);
    EXPECT_EQ ((std::vector<int> { row[4], row[5], row[6] }), (std::vector<int> { t, 0, 80 }));

    // Beyond the lane's length the chain stops at the last active step.
    editor.drag (600, 100);
    EXPECT_EQ ((std::vector<int> { row[4], row[5], row[6], row[7], row[8] }), (std::vector<int> { t, t, t, t, 0 }));

    // Left of the head: every step gets its value back, the head is untouched.
    editor.drag (middleOf (1), 100);
    EXPECT_EQ ((std::vector<int> (row.begin() + 2, row.begin() + 8)), (std::vector<int> { 0, 60, 50, 0, 80, 0 }));
    EXPECT_EQ (editor.counter.calls, 4);

    // After the release a drag paints values again.
    editor.release (middleOf (1), 100);
    editor.press (middleOf (4), 27);
    editor.drag (middleOf (5), 27);
    EXPECT_EQ ((std::vector<int> { row[3], row[4], row[5] }), (std::vector<int> { 60, 100, 100 }));
}

TEST (ArpSteps, TieDragFromTheEndOfAnExistingChain)
{
    StepEditor editor;
    auto& row = editor.velocity();
    const int t = ArpSteps::tie;
    row[3] = 60;
    row[4] = t;
    row[5] = t;
    row[6] = 70;

    // The handle at step 5 drags the whole chain from step 3.
    editor.press (handleOf (5), 10);
    editor.drag (middleOf (6), 10);
    EXPECT_EQ ((std::vector<int> { row[3], row[4], row[5], row[6], row[7] }), (std::vector<int> { 60, t, t, t, 0 }));

    // Shrinking back to the head restores every step of the chain from its
    // backup: step 6 had 70, the ties drawn by the owner had none.
    editor.drag (middleOf (3), 10);
    EXPECT_EQ ((std::vector<int> { row[3], row[4], row[5], row[6] }), (std::vector<int> { 60, 0, 0, 70 }));
}

// The refresh sets the lane lengths from "A Steps" at any time, also while a
// tie is being dragged; a chain head beyond the new length stays as it is.
TEST (ArpSteps, TieDragAfterTheLaneShrankKeepsTheHead)
{
    StepEditor editor;
    editor.steps->lengths = { 16, 16, 16 };
    auto& row = editor.velocity();
    row[10] = 60;
    row[11] = 40;

    editor.press (handleOf (10), 100);
    editor.drag (middleOf (12), 100);
    EXPECT_EQ ((std::vector<int> { row[10], row[11], row[12] }), (std::vector<int> { 60, ArpSteps::tie, ArpSteps::tie }));

    editor.steps->lengths = { 5, 5, 5 };
    editor.drag (middleOf (12), 100);
    EXPECT_EQ ((std::vector<int> { row[10], row[11], row[12] }), (std::vector<int> { 60, 40, 0 }));
}

TEST (ArpSteps, CtrlClickTogglesGlideAnywhere)
{
    StepEditor editor;
    editor.velocity()[4] = 90;

    editor.press (middleOf (4), 60, syntheticMouse::leftCtrl);
    editor.press (middleOf (25), 60, syntheticMouse::leftCtrl);       // beyond the length
    editor.press (middleOf (9), footerY, syntheticMouse::leftCtrl);   // in the footer
    editor.press (-20, 60, syntheticMouse::leftCtrl);                 // left of the first step
    EXPECT_TRUE (editor.steps->glide[4]);
    EXPECT_TRUE (editor.steps->glide[25]);
    EXPECT_TRUE (editor.steps->glide[9]);
    EXPECT_TRUE (editor.steps->glide[0]);
    EXPECT_EQ (editor.velocity()[4], 90);
    EXPECT_EQ (editor.velocity()[9], 0) << "no footer toggle with Ctrl";
    EXPECT_EQ (editor.counter.calls, 4);

    editor.press (middleOf (4), 60, syntheticMouse::leftCtrl);
    EXPECT_FALSE (editor.steps->glide[4]);

    editor.press (middleOf (5), 60, syntheticMouse::rightCtrl);
    EXPECT_FALSE (editor.steps->glide[5]);
    EXPECT_EQ (editor.counter.calls, 5);
}

// Wheel sequences on step 6 (value 64) of the velocity lane.
TEST (ArpSteps, WheelNotchesAreSteps)
{
    struct Case
    {
        const char* what;
        std::vector<float> deltas;
        int value, notifications;
    };
    const std::vector<Case> cases {
        { "one notch up", { notch }, 65, 1 },
        { "one notch down", { -notch }, 63, 1 },
        { "three notches in one event", { 3 * notch }, 67, 3 },
        { "up and down again", { notch, -notch }, 64, 2 },
        { "quarter notches add up", { notch / 4, notch / 4, notch / 4 }, 64, 0 },
        { "four quarter notches are one step", { notch / 4, notch / 4, notch / 4, notch / 4 }, 65, 1 },
        { "a fraction left over carries on", { 1.5f * notch, notch / 2 }, 66, 2 },
        { "just short of a notch rounds up to it", { notch * 119.6f / 120.0f }, 65, 1 },
        { "far short of a notch changes nothing", { notch * 0.9f }, 64, 0 },
        { "not a number changes nothing", { std::numeric_limits<float>::quiet_NaN() }, 64, 0 },
        { "a huge delta stops at the top", { 1.0e30f }, 127, 128 },
        { "an infinite delta stops at the bottom", { -std::numeric_limits<float>::infinity() }, 0, 128 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        StepEditor editor;
        editor.velocity()[6] = 64;
        for (const float delta : c.deltas)
            editor.wheel (middleOf (6), delta);
        EXPECT_EQ (editor.velocity()[6], c.value);
        EXPECT_EQ (editor.counter.calls, c.notifications);
    }
}

TEST (ArpSteps, WheelClampsActsOnTheHeadAndStaysInsideTheLane)
{
    StepEditor editor;
    editor.steps->editRow = 1;
    auto& row = editor.steps->rows[1];
    row[0] = 127;
    row[1] = 0;
    row[2] = 40;
    row[3] = ArpSteps::tie;

    editor.wheel (middleOf (0), notch);
    EXPECT_EQ (row[0], 127);
    editor.wheel (middleOf (1), -notch);
    EXPECT_EQ (row[1], 0);
    editor.wheel (middleOf (1), notch);
    EXPECT_EQ (row[1], 1) << "a step that was off comes on";
    editor.wheel (middleOf (3), 2 * notch);
    EXPECT_EQ (row[2], 42);
    EXPECT_EQ (row[3], ArpSteps::tie);
    EXPECT_EQ (editor.counter.calls, 5);

    editor.wheel (middleOf (20), notch);
    EXPECT_EQ (row[20], 0);
    EXPECT_EQ (editor.counter.calls, 5);
    EXPECT_EQ (editor.velocity()[0], 0) << "other lanes are not touched";
}

TEST (ArpSteps, ListenersRunLastToFirstOncePerRegistration)
{
    StepEditor editor;
    std::vector<int> order;
    Counter a, b, c;
    a.action = [&] { order.push_back (1); };
    b.action = [&] { order.push_back (2); };
    c.action = [&] { order.push_back (3); };
    editor.steps->addListener (&a);
    editor.steps->addListener (&b);
    editor.steps->addListener (&a);
    editor.steps->addListener (nullptr);
    editor.steps->addListener (&c);

    editor.press (middleOf (0), 60);
    EXPECT_EQ (order, (std::vector<int> { 3, 2, 1 }));
    EXPECT_EQ (editor.counter.calls, 1);
}

// The editor may rebuild its layout from inside a handler: a walk, and a
// wheel movement of several steps, end when the step editor is gone.
TEST (ArpSteps, ListenerThatDeletesTheStepEditorEndsEverything)
{
    StepEditor editor;
    Counter deleter, last;
    deleter.action = [&editor] { editor.steps.reset(); };
    editor.steps->addListener (&deleter);
    editor.steps->addListener (&last);

    editor.steps->mouseWheelMove (event (*editor.steps, middleOf (0), 60, {}), syntheticMouse::wheel (5 * notch));

    EXPECT_EQ (editor.steps, nullptr);
    EXPECT_EQ (last.calls, 1);
    EXPECT_EQ (deleter.calls, 1);
    EXPECT_EQ (editor.counter.calls, 0) << "registered first, told last";
}

TEST (ArpSteps, ListenerThatShrinksTheListMovesTheWalkToTheNewLastEntry)
{
    StepEditor editor;   // its counter is the first listener
    Counter second, third, fourth;
    fourth.action = [&] {
        editor.steps->removeListener (&fourth);
        editor.steps->removeListener (&third);
    };
    editor.steps->addListener (&second);
    editor.steps->addListener (&third);
    editor.steps->addListener (&fourth);

    editor.press (middleOf (0), 60);

    EXPECT_EQ (fourth.calls, 1);
    EXPECT_EQ (third.calls, 0);
    EXPECT_EQ (second.calls, 1);
    EXPECT_EQ (editor.counter.calls, 1);
}

//==============================================================================
namespace
{
const juce::Colour velocityColour (145, 82, 163);
const juce::Colour velocityGlideColour (221, 154, 241);
const juce::Colour mod1Colour (43, 165, 26);
const juce::Colour mod2Colour (22, 155, 231);
const juce::Colour playingColours[3] = { { 191, 151, 202 }, { 159, 209, 157 }, { 174, 221, 232 } };
const juce::Colour unusedFooter (61, 61, 61);
const juce::Colour nothing = juce::Colours::transparentBlack;
// A faint bar is a tenth opaque: its colour reads back coarsely.
constexpr int faintTolerance = 12;

// A footer whose every column has its own colour.
juce::Image columnFooter()
{
    juce::Image footer (juce::Image::RGB, 609, 20, false);
    for (int x = 0; x < 609; ++x)
        for (int y = 0; y < 20; ++y)
            footer.setPixelAt (x, y, juce::Colour ((juce::uint8) (x % 256), (juce::uint8) (x / 256 * 80 + 40), (juce::uint8) (y * 10)));
    return footer;
}
} // namespace

TEST (ArpSteps, TieChainIsDrawnAsOneBarAtItsHeadsHeight)
{
    ArpSteps steps;
    steps.setSize (608, 156);
    steps.rows[0][3] = 60;
    steps.rows[0][4] = ArpSteps::tie;
    steps.rows[0][5] = ArpSteps::tie;
    steps.rows[0][6] = 30;

    const auto image = paintProbe::paint (steps);

    // One bar from x 58, 55 pixels wide, 60 high.
    for (const int x : { 58, 76, 77, 95, 96, 112 })
        EXPECT_TRUE (near (image.getPixelAt (x, 100), velocityColour)) << x;
    EXPECT_TRUE (near (image.getPixelAt (57, 100), nothing));
    EXPECT_TRUE (near (image.getPixelAt (113, 100), nothing));
    EXPECT_TRUE (near (image.getPixelAt (85, 69), velocityColour));
    EXPECT_TRUE (near (image.getPixelAt (85, 67), nothing));
    EXPECT_TRUE (near (image.getPixelAt (85, 128), nothing));

    // Step 6 is a bar of its own, 17 pixels wide.
    EXPECT_TRUE (near (image.getPixelAt (115, 110), velocityColour));
    EXPECT_TRUE (near (image.getPixelAt (131, 110), velocityColour));
    EXPECT_TRUE (near (image.getPixelAt (132, 110), nothing));
    EXPECT_TRUE (near (image.getPixelAt (120, 97), nothing));
}

TEST (ArpSteps, FrontBarsHaveSquareFeetLowAndFaintBarsRoundOnes)
{
    ArpSteps steps;
    steps.setSize (608, 156);
    steps.rows[0][0] = 60;
    steps.rows[0][1] = 3;
    steps.rows[1][2] = 60;   // a faint lane

    const auto image = paintProbe::paint (steps);

    EXPECT_TRUE (near (image.getPixelAt (1, 127), velocityColour)) << "square foot";
    EXPECT_TRUE (near (image.getPixelAt (17, 127), velocityColour));
    EXPECT_LT (image.getPixelAt (1, 68).getAlpha(), 255) << "top corners are round";
    EXPECT_LT (image.getPixelAt (20, 127).getAlpha(), 255) << "a bar of 3 stays round";
    EXPECT_EQ (image.getPixelAt (28, 126).getAlpha(), 255);
    EXPECT_LT (image.getPixelAt (39, 127).getAlpha(), image.getPixelAt (48, 110).getAlpha()) << "faint bars stay round";
}

TEST (ArpSteps, FrontLaneIsOpaqueAndTheOthersFaintOverIt)
{
    for (const int front : { 0, 1, 2 })
    {
        SCOPED_TRACE ("edit lane " + std::to_string (front));
        ArpSteps steps;
        steps.setSize (608, 156);
        steps.editRow = front;
        steps.rows[0][0] = 100;
        steps.rows[1][1] = 100;
        steps.rows[2][2] = 100;
        steps.rows[front][5] = 100;
        steps.rows[(front + 1) % 3][5] = 50;   // faint over the front lane's bar

        const auto image = paintProbe::paint (steps);
        const juce::Colour colours[3] = { velocityColour, mod1Colour, mod2Colour };

        for (int lane = 0; lane < 3; ++lane)
        {
            const auto pixel = image.getPixelAt (middleOf (lane), 100);
            if (lane == front)
                EXPECT_TRUE (near (pixel, colours[lane]));
            else
                EXPECT_TRUE (near (pixel, colours[lane].withAlpha ((juce::uint8) 26), faintTolerance));
        }

        const auto over = colours[front].interpolatedWith (colours[(front + 1) % 3], 0.1f);
        EXPECT_TRUE (near (image.getPixelAt (middleOf (5), 110), over, 3));
        EXPECT_TRUE (near (image.getPixelAt (middleOf (5), 60), colours[front]));
    }
}

TEST (ArpSteps, PlayingStepIsLightWhateverItsGlideFlag)
{
    for (const int lane : { 0, 1, 2 })
    {
        SCOPED_TRACE ("lane " + std::to_string (lane));
        ArpSteps steps;
        steps.setSize (608, 156);
        steps.editRow = lane;
        steps.rows[lane][2] = 100;
        steps.rows[lane][3] = ArpSteps::tie;
        steps.glide[2] = true;
        steps.playingStep = 2;

        const auto image = paintProbe::paint (steps);
        for (const int x : { 39, 48, 57, 74 })
            EXPECT_TRUE (near (image.getPixelAt (x, 100), playingColours[lane])) << x;
    }
}

TEST (ArpSteps, GlideDrawsAVelocityGradientOverTheWholeNote)
{
    ArpSteps steps;
    steps.setSize (608, 156);
    steps.rows[0][2] = 100;
    steps.rows[0][4] = 100;
    steps.rows[0][5] = ArpSteps::tie;
    steps.glide[2] = true;
    steps.glide[4] = true;
    steps.glide[5] = false;   // the head's flag decides
    steps.playingStep = 9;

    const auto image = paintProbe::paint (steps);
    // From the bar's left edge to the left edge of the step after the note,
    // so the bar itself never quite reaches the light end.
    const auto gradientAt = [] (int x, int from, int to) {
        return velocityColour.interpolatedWith (velocityGlideColour, (float) (x - from) / (float) (to - from));
    };
    for (const int x : { 39, 44, 48, 53, 55 })
        EXPECT_TRUE (near (image.getPixelAt (x, 100), gradientAt (x, 39, 58), 8)) << x;
    for (const int x : { 77, 86, 96, 105, 112 })
        EXPECT_TRUE (near (image.getPixelAt (x, 100), gradientAt (x, 77, 115), 8)) << x;
}

TEST (ArpSteps, GlideColoursOnlyTheVelocityLane)
{
    ArpSteps steps;
    steps.setSize (608, 156);
    steps.editRow = 1;
    steps.rows[1][2] = 100;
    steps.glide[2] = true;

    const auto image = paintProbe::paint (steps);
    EXPECT_TRUE (near (image.getPixelAt (40, 100), mod1Colour));
    EXPECT_TRUE (near (image.getPixelAt (55, 100), mod1Colour));
}

TEST (ArpSteps, FooterShowsStepsThatSoundAndGreysUnusedOnes)
{
    ArpSteps steps;
    steps.setSize (608, 156);
    steps.footerImage = columnFooter();
    steps.editRow = 1;
    steps.lengths = { 32, 12, 32 };
    steps.rows[1][0] = 5;
    steps.rows[1][1] = ArpSteps::tie;
    steps.rows[1][11] = 127;
    steps.rows[1][14] = 100;   // beyond the length: no bar, grey footer
    steps.rows[0][3] = 100;    // set in another lane only

    const auto image = paintProbe::paint (steps);
    const auto footerPixel = [&steps] (int x, int y) { return steps.footerImage.getPixelAt (x, y - 135); };

    for (const int x : { 0, 18, 19, 37, 209, 227 })
        for (const int y : { 135, 144, 154 })
            EXPECT_TRUE (near (image.getPixelAt (x, y), footerPixel (x, y))) << x << ", " << y;

    for (const int x : { 38, 57, 70, 208 })
        EXPECT_TRUE (near (image.getPixelAt (x, 144), nothing)) << x;

    for (const int x : { 228, 280, 607 })
        for (const int y : { 135, 154 })
            EXPECT_TRUE (near (image.getPixelAt (x, y), unusedFooter)) << x << ", " << y;

    EXPECT_TRUE (near (image.getPixelAt (middleOf (14), 100), nothing)) << "no bar beyond the length";
    EXPECT_TRUE (near (image.getPixelAt (middleOf (11), 10), mod1Colour));
    EXPECT_TRUE (near (image.getPixelAt (middleOf (3), 100), velocityColour.withAlpha ((juce::uint8) 26), faintTolerance));
    EXPECT_TRUE (near (image.getPixelAt (middleOf (3), 144), nothing)) << "the footer follows the edit lane";
    EXPECT_TRUE (near (image.getPixelAt (middleOf (3), 131), nothing)) << "nothing between bars and footer";
}

TEST (ArpSteps, FullLengthLeavesNoGrey)
{
    ArpSteps steps;
    steps.setSize (608, 156);
    steps.footerImage = columnFooter();
    steps.lengths = { 32, 32, 32 };
    steps.rows[0][31] = 127;

    const auto image = paintProbe::paint (steps);
    for (const int x : { 589, 600, 607 })
        EXPECT_TRUE (near (image.getPixelAt (x, 144), steps.footerImage.getPixelAt (x, 9))) << x;
    EXPECT_TRUE (near (image.getPixelAt (570, 144), nothing));
}

// The owner writes editRow, lengths and the values; what it should never
// write stays inside the arrays and the int range.
TEST (ArpSteps, OutOfRangeOwnerValuesAreSafe)
{
    ArpSteps steps;
    steps.setSize (608, 156);
    steps.editRow = 7;   // taken as the last lane
    steps.lengths = { 99, -4, 40 };
    steps.rows[2][0] = INT_MAX;
    steps.rows[0][0] = INT_MIN;
    steps.rows[1][0] = INT_MAX;

    const auto image = paintProbe::paint (steps);
    EXPECT_TRUE (near (image.getPixelAt (middleOf (0), 1), mod2Colour));
    EXPECT_FALSE (steps.isOverTieHandle (handleOf (0), 5)) << "a modulation lane has no tie handle";
    steps.editRow = 1;
    EXPECT_FALSE (steps.isOverTieHandle (handleOf (0), 5)) << "a negative length has no active step";

    StepEditor editor;
    editor.steps->editRow = -3;   // taken as the first lane
    editor.velocity()[0] = INT_MAX;
    editor.wheel (middleOf (0), notch);
    EXPECT_EQ (editor.velocity()[0], 127);
    editor.velocity()[1] = INT_MIN;
    editor.wheel (middleOf (1), -notch);
    EXPECT_EQ (editor.velocity()[1], 0);
}
