/*
 * Paints single popup menu rows and the menu background into off-screen images and checks the
 * resulting pixels. A test fills in a Row, draw renders it with a fresh look-and-feel on a filled
 * canvas, and brightestIn or inkRows reduces an area of the image to one colour or one span of
 * rows. Colours are mostly probed on black and the separator on mid grey. The tests share only the
 * constant background, so they can run in any order.
 */
#include "look/PopupMenuLookAndFeel.h"

#include <gtest/gtest.h>

namespace
{

// Mid grey leaves room both ways, so a line darker than the background and a line lighter than it
// can each be detected.
const juce::Colour ground (128, 128, 128);

// The input for one drawn row; the defaults give a plain, active item with text, and a test
// changes only what it examines. The colour is a pointer the row does not own, so its target must
// outlive the call to draw; null means the item has no colour of its own.
struct Row
{
    int width = 160, height = 20;
    bool separator = false, active = true, highlighted = false, ticked = false, subMenu = false;
    juce::String text = "MMMMMM";
    const juce::Colour* colour = nullptr;
};

juce::Image draw (const Row& row, juce::Colour background = ground)
{
    PopupMenuLookAndFeel look;
    juce::Image canvas (juce::Image::ARGB, row.width, row.height, true);
    juce::Graphics g (canvas);
    // The canvas starts out transparent. Filling it with an opaque background lets untouched
    // pixels be compared with that background exactly.
    g.fillAll (background);
    look.drawPopupMenuItem (g, { 0, 0, row.width, row.height }, row.separator, row.active, row.highlighted,
                            row.ticked, row.subMenu, row.text, {}, nullptr, row.colour);
    return canvas;
}

// Ranges from 0 to 765 and leaves alpha out; the grey background, for example, gives 3 x 128 =
// 384.
int brightness (juce::Colour c) { return c.getRed() + c.getGreen() + c.getBlue(); }

// The brightest and the reddest pixel of an area, to find a text's colour.
juce::Colour brightestIn (const juce::Image& image, juce::Rectangle<int> area)
{
    // Glyph edges are blends of text and background, so on a darker background the brightest pixel
    // is one the text covers most fully. The search starts from the area's first pixel, so the
    // area must not be empty.
    juce::Colour best = image.getPixelAt (area.getX(), area.getY());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (brightness (image.getPixelAt (x, y)) > brightness (best))
                best = image.getPixelAt (x, y);
    return best;
}

// Rows of an area where anything differs from the background.
juce::Range<int> inkRows (const juce::Image& image, juce::Rectangle<int> area, juce::Colour background)
{
    // The value -1 means that no ink has been found yet. The end is exclusive, so ink in rows 4 to
    // 6 gives the range 4 to 7, while an area without ink gives 0 to 0, which has length 0.
    int top = -1, bottom = -1;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (image.getPixelAt (x, y) != background)
            {
                if (top < 0)
                    top = y;
                bottom = y + 1;
            }
    return { std::max (top, 0), std::max (bottom, 0) };
}

TEST (PopupMenuLook, SeparatorIsADarkLineAboveALightOneFiveAndAHalfPixelsIn)
{
    Row row;
    row.separator = true;
    row.height = 10;
    const auto canvas = draw (row);

    // Lines at y 5 and 6, a pixel thick, cover half of rows 4 and 5 and of 5 and 6.
    EXPECT_LT (brightness (canvas.getPixelAt (80, 4)), brightness (ground));
    // Row 5 takes half of each line, so only rows 4 and 6 show one line by itself.
    EXPECT_GT (brightness (canvas.getPixelAt (80, 6)), brightness (ground));
    EXPECT_EQ (canvas.getPixelAt (80, 3), ground);
    EXPECT_EQ (canvas.getPixelAt (80, 7), ground);

    // From x 5.5 to width - 5.5: pixels 0 to 4 and 155 to 159 untouched.
    EXPECT_EQ (canvas.getPixelAt (4, 4), ground);
    EXPECT_EQ (canvas.getPixelAt (155, 6), ground);
    // Pixels 5 and 154 are half covered at the line ends, so the probes use 6 and 153, the first
    // ones that lie fully inside.
    EXPECT_NE (canvas.getPixelAt (6, 4), ground);
    EXPECT_NE (canvas.getPixelAt (153, 6), ground);

    // Nothing but the two lines: no text.
    EXPECT_EQ (inkRows (canvas, { 0, 0, 160, 10 }, ground), juce::Range<int> (4, 7));
}

TEST (PopupMenuLook, HighlightedRowIsABlueGradientWithThreeEdgesAndWhiteText)
{
    Row row;
    row.highlighted = true;
    const juce::Colour red (255, 0, 0);
    row.colour = &red;  // a coloured item loses its colour when highlighted
    const auto canvas = draw (row);

    const juce::Colour edge (73, 137, 220);
    EXPECT_EQ (canvas.getPixelAt (80, 1), edge);    // top
    EXPECT_EQ (canvas.getPixelAt (1, 10), edge);    // left
    EXPECT_EQ (canvas.getPixelAt (158, 10), edge);  // right
    EXPECT_EQ (canvas.getPixelAt (80, 19), ground); // no bottom edge, no fill
    EXPECT_EQ (canvas.getPixelAt (0, 10), ground);
    EXPECT_EQ (canvas.getPixelAt (159, 10), ground);

    // From (121, 166, 230) at the top to (71, 107, 210) at the bottom; probed
    // right of the text.
    const auto top = canvas.getPixelAt (150, 2), bottom = canvas.getPixelAt (150, 18);
    // Red falls by 50 over a row 20 pixels high, about 2.5 per pixel row. Probes slightly inside
    // the ends therefore miss the end colours by a few units, which the tolerances allow for.
    EXPECT_NEAR (top.getRed(), 121, 4);
    EXPECT_NEAR (top.getGreen(), 166, 4);
    EXPECT_NEAR (bottom.getRed(), 71, 6);
    EXPECT_NEAR (bottom.getBlue(), 210, 4);
    EXPECT_GT (brightness (top), brightness (bottom));

    // Pure red text has a brightness of 255, less than the 517 of the gradient's top colour. The
    // brightest pixel would then be a blue one with a red value near 121, and the first check
    // would fail.
    const auto text = brightestIn (canvas, { 25, 2, 80, 16 });
    EXPECT_GT (text.getRed(), 240);
    EXPECT_GT (text.getGreen(), 240);
    EXPECT_GT (text.getBlue(), 240);
}

TEST (PopupMenuLook, PlainRowShowsItsOwnColourOrLightGrey)
{
    Row row;
    const juce::Colour green (0, 255, 0);
    // On black, partly covered pixels come out darker than the text colour, so an exact match
    // needs just one fully covered pixel.
    auto text = brightestIn (draw (row, juce::Colours::black), { 25, 0, 80, 20 });
    EXPECT_EQ (text, juce::Colour (235, 235, 235));

    row.colour = &green;
    text = brightestIn (draw (row, juce::Colours::black), { 25, 0, 80, 20 });
    EXPECT_EQ (text, green);

    // The text starts at (20 x 5) / 4 = 25.
    EXPECT_EQ (inkRows (draw (row, juce::Colours::black), { 0, 0, 24, 20 }, juce::Colours::black).getLength(), 0);
}

TEST (PopupMenuLook, InactiveRowDrawsTickAndTextAtThirtyPerCent)
{
    Row row;
    row.ticked = true;
    // The tick area spans x 2 to 22 and stops short of the text at 25, so the two colours are
    // measured separately.
    const auto activeTick = brightestIn (draw (row, juce::Colours::black), { 2, 0, 21, 20 });
    const auto activeText = brightestIn (draw (row, juce::Colours::black), { 25, 0, 80, 20 });

    row.active = false;
    const auto inactiveTick = brightestIn (draw (row, juce::Colours::black), { 2, 0, 21, 20 });
    const auto inactiveText = brightestIn (draw (row, juce::Colours::black), { 25, 0, 80, 20 });

    EXPECT_EQ (activeTick, juce::Colour (235, 235, 235));
    EXPECT_EQ (activeText, juce::Colour (235, 235, 235));
    // Thirty per cent of 235 over black is 70.5. This holds only because the background is black
    // and adds nothing to the blend.
    EXPECT_NEAR (inactiveTick.getRed(), 235 * 0.3, 3);
    EXPECT_NEAR (inactiveText.getRed(), 235 * 0.3, 3);
}

TEST (PopupMenuLook, ARowShorterThanTheFontShrinksTheFont)
{
    PopupMenuLookAndFeel look;
    EXPECT_FLOAT_EQ (look.getPopupMenuFont().getHeight(), 13.0f);
    EXPECT_TRUE (look.getPopupMenuFont().isBold());

    // The same capital drawn in a tall row and in a row of 10.
    Row tall;
    tall.height = 40;
    tall.text = "H";
    // Copied after the text is set, so both rows draw the same letter and differ in height alone.
    Row small = tall;
    small.height = 10;

    // With the text starting at height x 5 / 4, it begins at 50 in the tall row and about 12 in
    // the small one. The probed areas start a little to the left of that.
    const auto tallInk = inkRows (draw (tall, juce::Colours::black), { 40, 0, 40, 40 }, juce::Colours::black);
    const auto smallInk = inkRows (draw (small, juce::Colours::black), { 10, 0, 40, 10 }, juce::Colours::black);
    // These stop the test before a division by zero. The expected ratio is 7.69 / 13, about 0.59;
    // an unshrunk font would give about 1 and fall outside the tolerance of 0.2, which absorbs ink
    // heights counted in whole rows.
    ASSERT_GT (tallInk.getLength(), 0);
    ASSERT_GT (smallInk.getLength(), 0);
    // A font of 10 / 1.3 rather than 13.
    EXPECT_NEAR ((double) smallInk.getLength() / tallInk.getLength(), 10.0 / 1.3 / 13.0, 0.2);
}

TEST (PopupMenuLook, SubMenuRowEndsInAnArrowPointingRight)
{
    Row row;
    row.subMenu = true;
    row.text = {};
    const auto canvas = draw (row, juce::Colours::black);

    // Its tip at w - h x 0.6 + 0.6 s, its base at w - h x 0.6 = 148.
    const auto base = canvas.getPixelAt (148, 10), tip = canvas.getPixelAt (151, 10);
    // The arrow narrows towards its tip: at the base, the middle row is covered more than row 7,
    // and along the middle row, coverage drops from 149 to 151. An arrow pointing left would fail
    // the latter comparison.
    EXPECT_GT (brightness (base), 300);
    EXPECT_GT (brightness (base), brightness (canvas.getPixelAt (148, 7)));
    EXPECT_GT (brightness (canvas.getPixelAt (149, 10)), brightness (tip));
    EXPECT_EQ (canvas.getPixelAt (147, 3), juce::Colours::black);
    EXPECT_EQ (canvas.getPixelAt (154, 10), juce::Colours::black);
}

TEST (PopupMenuLook, BackgroundIsDarkWithAGreyFrame)
{
    PopupMenuLookAndFeel look;
    juce::Image canvas (juce::Image::ARGB, 50, 40, true);
    juce::Graphics g (canvas);
    look.drawPopupMenuBackground (g, 50, 40);

    EXPECT_EQ (canvas.getPixelAt (25, 20), juce::Colour (32, 32, 32));
    for (const auto corner : { juce::Point<int> (0, 0), juce::Point<int> (49, 39), juce::Point<int> (25, 0), juce::Point<int> (0, 20) })
        EXPECT_EQ (canvas.getPixelAt (corner.x, corner.y), juce::Colour (65, 65, 65));
    // Together with the frame colour at (0, 0), this shows that the frame is one pixel thick at
    // that corner.
    EXPECT_EQ (canvas.getPixelAt (1, 1), juce::Colour (32, 32, 32));
}

} // namespace
