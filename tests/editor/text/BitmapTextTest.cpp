#include "editor/support/FontFixture.h"
#include "text/BitmapText.h"

#include <gtest/gtest.h>

#include <optional>

namespace
{

using namespace font_fixture;

juce::Image draw (const juce::String& text, const juce::Image& font, int maxChars, int x = 6, int y = 3)
{
    juce::Image target (juce::Image::ARGB, 120, 20, true);
    juce::Graphics g (target);
    drawBitmapText (g, text, x, y, font, maxChars);
    return target;
}

// The glyph drawn at cell position i of a text starting at x 6, or none.
std::optional<juce::Colour> glyphAt (const juce::Image& image, int i, int y = 8)
{
    const auto pixel = image.getPixelAt (6 + 6 * i + 2, y);
    if (pixel.getAlpha() == 0)
        return std::nullopt;
    return pixel;
}

TEST (BitmapText, EachCharacterTakesSixPixelsAndDrawsFive)
{
    const auto image = draw ("AB", makeFont (false), 0);

    for (int x = 6; x < 11; ++x)
        EXPECT_EQ (image.getPixelAt (x, 5), glyphColour ('A')) << x;
    EXPECT_TRUE (isClear (image, 11, 5));  // the sixth column is never drawn
    for (int x = 12; x < 17; ++x)
        EXPECT_EQ (image.getPixelAt (x, 5), glyphColour ('B')) << x;
    EXPECT_TRUE (isClear (image, 17, 5));
    EXPECT_TRUE (isClear (image, 5, 5));

    // Ten rows from y.
    EXPECT_TRUE (isClear (image, 7, 2));
    EXPECT_EQ (image.getPixelAt (7, 3), glyphColour ('A'));
    EXPECT_EQ (image.getPixelAt (7, 12), glyphColour ('A'));
    EXPECT_TRUE (isClear (image, 7, 13));
}

struct LimitCase
{
    int maxChars;
    int drawn;
};

class BitmapTextLimit : public testing::TestWithParam<LimitCase> {};

TEST_P (BitmapTextLimit, DrawsAtMostTheLimit)
{
    const auto image = draw ("ABCDE", makeFont (false), GetParam().maxChars);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (glyphAt (image, i).has_value(), i < GetParam().drawn) << i;
}

INSTANTIATE_TEST_SUITE_P (Limits, BitmapTextLimit, testing::Values (
    LimitCase { 0, 5 }, LimitCase { 1, 1 }, LimitCase { 3, 3 }, LimitCase { 5, 5 }, LimitCase { 9, 5 },
    LimitCase { -1, 0 }, LimitCase { -100, 0 }));

TEST (BitmapText, CharactersOutsideTheFontDrawNothingButAdvance)
{
    // U+00E9 has the low byte 233, -23 as a signed byte; U+0141 has 0x41 ("A")
    // as its low byte, so it draws as A; 31 and 127 lie just outside.
    const juce::String text = juce::String::charToString (0xe9) + "B" + juce::String::charToString (31) + "C"
                            + juce::String::charToString (127) + juce::String::charToString (0x141);
    const auto image = draw (text, makeFont (false), 0);

    EXPECT_FALSE (glyphAt (image, 0));
    EXPECT_EQ (glyphAt (image, 1), glyphColour ('B'));
    EXPECT_FALSE (glyphAt (image, 2));
    EXPECT_EQ (glyphAt (image, 3), glyphColour ('C'));
    EXPECT_FALSE (glyphAt (image, 4));
    EXPECT_EQ (glyphAt (image, 5), glyphColour ('A'));
}

TEST (BitmapText, TheLastGlyphOfTheFontIsDrawn)
{
    const auto image = draw ("~ ", makeFont (false), 0);
    EXPECT_EQ (glyphAt (image, 0), glyphColour ('~'));
    EXPECT_EQ (glyphAt (image, 1), glyphColour (' '));
}

TEST (BitmapText, TheDoubleSizeFontKeepsSixByTenCells)
{
    const auto image = draw ("AB", makeFont (true), 0);

    // Whole 12 x 20 cells at half size: all six columns, ten rows.
    for (int x = 6; x < 12; ++x)
        for (int y = 4; y < 12; ++y)
            EXPECT_EQ (image.getPixelAt (x, y).getAlpha(), 255) << x << "," << y;
    EXPECT_EQ (image.getPixelAt (8, 8), glyphColour ('A'));
    EXPECT_EQ (image.getPixelAt (14, 8), glyphColour ('B'));
    EXPECT_TRUE (isClear (image, 18, 8));
    EXPECT_TRUE (isClear (image, 8, 14));
}

// A picture of another height is drawn as a standard font of that height.
TEST (BitmapText, AFontOfAnotherHeightDrawsItsOwnRows)
{
    juce::Image tall (juce::Image::ARGB, 570, 14, true);
    juce::Graphics (tall).drawImageAt (makeFont (false), 0, 0);
    juce::Graphics (tall).drawImageAt (makeFont (false).getClippedImage ({ 0, 0, 570, 4 }), 0, 10);

    const auto image = draw ("A", tall, 0, 6, 0);
    EXPECT_EQ (image.getPixelAt (7, 13), glyphColour ('A'));
    EXPECT_TRUE (isClear (image, 7, 14));
}

} // namespace
