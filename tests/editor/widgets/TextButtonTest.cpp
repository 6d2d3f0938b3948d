/*
 * Paints text buttons and an invisible button into off-screen images and checks the pixels. A
 * fixture font gives the characters their own colours, so a painted face can be read back as a
 * string by sampling one pixel per six-pixel cell. From that the tests pin the horizontal start,
 * the cut-off, the vertical centring, the choice of font and the double-size drawing. The
 * remaining tests cover the constructed state, the modifiers kept from a click, and click delivery
 * through the JUCE message queue.
 */
#include "editor/support/FontFixture.h"
#include "widgets/InvisibleButton.h"
#include "widgets/VarnelTextButton.h"

#include <gtest/gtest.h>

namespace juce
{
// JUCE's Linux message loop, one pass; the plug-in never needs it itself.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace
{

using namespace font_fixture;

// The using-declarations republish the button's constructors, clicked() and paintButton() as
// public, so the tests can call them directly without a window or mouse events.
struct ProbedTextButton : VarnelTextButton
{
    using VarnelTextButton::VarnelTextButton;
    using VarnelTextButton::clicked;
    using VarnelTextButton::paintButton;
};

// The painted button on a canvas wider than itself, so that a text running
// past its edge still shows.
juce::Image paint (ProbedTextButton& button)
{
    // The last argument clears the image, so an alpha of 0 later means that nothing was painted
    // there.
    juce::Image canvas (juce::Image::ARGB, 200, button.getHeight(), true);
    juce::Graphics g (canvas);
    button.paintButton (g, false, false);
    return canvas;
}

// The glyphs drawn from x on, cell by cell, until an empty cell.
juce::String readText (const juce::Image& canvas, int x, int y)
{
    juce::String text;
    for (; x + 2 < canvas.getWidth(); x += 6)
    {
        // Column x + 2 lies inside the cell, away from its left edge. A space must have a visible
        // colour too, or reading "LONG TEXT" would stop after "LONG".
        const auto pixel = canvas.getPixelAt (x + 2, y);
        if (pixel.getAlpha() == 0)
            break;
        for (int c = 32; c < 127; ++c)
            if (pixel == glyphColour ((char) c))
                text << juce::String::charToString ((juce::juce_wchar) c);
    }
    return text;
}

struct FaceCase
{
    const char* text;
    int width, inset;
    int x;              // where the first glyph starts
    const char* shown;
};

class TextButtonFace : public testing::TestWithParam<FaceCase> {};

TEST_P (TextButtonFace, ShowsWholeCellsBeforeTheInsetWithHalfACellMoreForADash)
{
    const auto& c = GetParam();
    ProbedTextButton button (c.text, false);
    button.normalFont = makeFont (false);
    button.inset = c.inset;
    button.setSize (c.width, 20);

    const auto canvas = paint (button);
    const int middle = 10;
    EXPECT_EQ (readText (canvas, c.x, middle), juce::String (c.shown));
    // Reading alone cannot fix the start. With x = 6 the first sample is column 8, which also lies
    // in a cell that starts at 3 and covers 3 to 8. The empty column just before x rules that out.
    EXPECT_TRUE (canvas.getPixelAt (c.x - 1, middle).getAlpha() == 0);
}

INSTANTIATE_TEST_SUITE_P (Faces, TextButtonFace, testing::Values (
    FaceCase { "SAWTOOTH", 60, 0, 6, "SAWTOOTH" },
    FaceCase { "ABCDEFGHIJKL", 60, 0, 6, "ABCDEFGHI" },       // (60 - 6) / 6 = 9
    FaceCase { "ABCDEFGHIJKL", 60, 12, 6, "ABCDEFG" },        // (60 - 12 - 6) / 6 = 7
    FaceCase { "ABCDEFGHIJKL", 65, 0, 6, "ABCDEFGHI" },       // 59 / 6 rounds toward zero
    FaceCase { "-64", 24, 0, 6, "-64" },                       // fits: no shift
    FaceCase { "-64", 23, 0, 3, "-64" },                       // 2 cells, 3 with the shift
    FaceCase { "164", 23, 0, 6, "16" },                        // no dash, no shift
    FaceCase { "A-B-C-D-E", 30, 0, 3, "A-B-" },                // (30 - 3) / 6 = 4
    FaceCase { "LONG TEXT", 11, 0, 6, "LONG TEXT" },           // a limit of 0 draws it all
    FaceCase { "LONG TEXT", 10, 10, 6, "" }));                 // a negative limit draws none

TEST (TextButton, CentresTheTextAndDrawsTheChosenFont)
{
    ProbedTextButton button ("AB", false);
    button.normalFont = makeFont (false);
    button.alternateFont = makeFont (false, 0.5f);
    button.setSize (60, 30);

    auto canvas = paint (button);
    // y = 30 / 2 - 10 / 2 = 10: rows 10 to 19.
    EXPECT_EQ (canvas.getPixelAt (7, 9).getAlpha(), 0);
    EXPECT_EQ (canvas.getPixelAt (7, 10), glyphColour ('A'));
    EXPECT_EQ (canvas.getPixelAt (7, 19), glyphColour ('A'));
    EXPECT_EQ (canvas.getPixelAt (7, 20).getAlpha(), 0);

    button.useAlternateFont = true;
    canvas = paint (button);
    // The alternate font is made with half opacity, so the alpha tells which font was drawn. The
    // tolerance allows for 8-bit rounding, since 0.5 falls between 127/255 and 128/255.
    EXPECT_NEAR (canvas.getPixelAt (7, 15).getFloatAlpha(), 0.5f, 0.01f);
}

TEST (TextButton, TheDoubleSizeFontKeepsTheLayoutOfTheStandardOne)
{
    ProbedTextButton button ("-64", true);
    button.normalFont = makeFont (true);
    button.setSize (23, 20);

    const auto canvas = paint (button);
    // y = 20 / 2 - (20 / 2) / 2 = 5; shifted by the dash to x 3.
    EXPECT_EQ (readText (canvas, 3, 10), "-64");
    // Column 5 is in the first cell, which starts at 3. Rows 5 to 14 are ten rows, so the
    // 20-pixel-high font image is drawn at half its size.
    EXPECT_EQ (canvas.getPixelAt (5, 4).getAlpha(), 0);
    EXPECT_EQ (canvas.getPixelAt (5, 5).getAlpha(), 255);
    EXPECT_EQ (canvas.getPixelAt (5, 14).getAlpha(), 255);
    EXPECT_EQ (canvas.getPixelAt (5, 15).getAlpha(), 0);
}

TEST (TextButton, StartsWithTheSkinFontsAndItsText)
{
    const VarnelTextButton standard ("Saw", false), doubled ("Saw", true);
    EXPECT_EQ (standard.getButtonText(), "Saw");
    EXPECT_EQ (standard.getName(), "Saw");
    EXPECT_EQ (standard.normalFont.getHeight(), 10);
    // 570 is 95 cells of 6 pixels, as many as there are characters from 32 to 126. The double-size
    // font has twice that width.
    EXPECT_EQ (standard.alternateFont.getWidth(), 570);
    EXPECT_EQ (doubled.normalFont.getHeight(), 20);
    EXPECT_EQ (doubled.alternateFont.getWidth(), 1140);
    EXPECT_EQ (standard.inset, 0);
    EXPECT_FALSE (standard.useAlternateFont);
    EXPECT_TRUE (standard.lastClickModifiers == juce::ModifierKeys());
}

// JUCE calls clicked() just before it tells the listeners, so a listener
// reads the modifiers of the click it hears about.
TEST (TextButton, RemembersTheModifiersOfTheLastClick)
{
    ProbedTextButton button ("A", false);
    button.clicked (juce::ModifierKeys (juce::ModifierKeys::shiftModifier | juce::ModifierKeys::ctrlModifier));
    EXPECT_TRUE (button.lastClickModifiers.isShiftDown());
    EXPECT_TRUE (button.lastClickModifiers.isCtrlDown());

    // A click without modifiers must overwrite the stored keys. If they were merged, shift and
    // ctrl would stay down from the earlier click.
    button.clicked (juce::ModifierKeys());
    EXPECT_FALSE (button.lastClickModifiers.isAnyModifierKeyDown());
}

struct ClickCounter : juce::Button::Listener
{
    void buttonClicked (juce::Button*) override { ++clicks; }
    int clicks = 0;
};

TEST (InvisibleButton, PaintsNothingInAnyStateButReportsClicks)
{
    InvisibleButton button ("Next");
    button.setSize (20, 12);

    for (const auto state : { juce::Button::buttonNormal, juce::Button::buttonOver, juce::Button::buttonDown })
    {
        button.setState (state);
        for (const bool toggled : { false, true })
        {
            // Changing the toggle state silently keeps this loop about painting and sends no click
            // messages.
            button.setToggleState (toggled, juce::dontSendNotification);
            juce::Image canvas (juce::Image::ARGB, 20, 12, true);
            juce::Graphics g (canvas);
            button.paintEntireComponent (g, false);
            for (int y = 0; y < 12; ++y)
                for (int x = 0; x < 20; ++x)
                    ASSERT_EQ (canvas.getPixelAt (x, y).getAlpha(), 0) << state << toggled;
        }
    }

    ClickCounter counter;
    button.addListener (&counter);
    // triggerClick() only posts a message, so the count is still 0 here. The loop below runs the
    // queue until it is empty, which delivers the click.
    button.triggerClick();
    while (juce::dispatchNextMessageOnSystemQueue (true)) {}
    EXPECT_EQ (counter.clicks, 1);
    // The counter is declared after the button and is destroyed first, so it is taken off the
    // button while both still exist.
    button.removeListener (&counter);
}

} // namespace
