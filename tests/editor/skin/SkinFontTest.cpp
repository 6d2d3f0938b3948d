/*
 * Checks the pixels of three font pictures fetched at standard and double size. Each picture is a
 * strip of 95 equally wide cells for the codes 32 to 126, and litInColumn turns a code and a
 * column into a position in that strip. The FontTest cases run once for each entry of fontCases,
 * while the two plain tests at the end check which fonts have a separate double-size drawing.
 */
#include <gtest/gtest.h>

#include <utility>

#include "SkinImages.h"

namespace
{
// One font and the colour its glyphs must have. The picture is held by reference, so it has to
// outlive the table. The name becomes part of the test name, which googletest requires to be
// unique and made of letters, digits or underscores.
struct FontCase
{
    const char* name;
    const skin::Picture& picture;
    juce::uint8 red, green, blue;
};

const FontCase fontCases[] = {
    { "white", skin::whiteFont, 255, 255, 255 },
    { "green", skin::greenFont, 66, 246, 112 },
    { "polyphony", skin::polyphonyFont, 0, 204, 255 },
};

class FontTest : public testing::TestWithParam<FontCase>
{
protected:
    // Reads the current parameter, so it may be called only while a parameterised test is running.
    static juce::Image font (bool doubleSize) { return skin::fetchSkinImage (GetParam().picture, doubleSize); }

    static int cellWidth (const juce::Image& f) { return f.getWidth() / 95; }

    // Counts the pixels in one column of a glyph that are not fully transparent, from 0 up to the
    // picture's height. With cells 6 wide, 'A' (65) is cell 33, so its column 2 is read at x = 6 x
    // 33 + 2 = 200.
    static int litInColumn (const juce::Image& f, int code, int column)
    {
        int lit = 0;
        for (int y = 0; y < f.getHeight(); ++y)
            lit += f.getPixelAt (cellWidth (f) * (code - 32) + column, y).getAlpha() > 0 ? 1 : 0;
        return lit;
    }
};

TEST_P (FontTest, GlyphsArePaintedInTheFontsColour)
{
    const auto& c = GetParam();
    for (bool doubleSize : { false, true })
    {
        const auto f = font (doubleSize);
        int opaque = 0;
        for (int y = 0; y < f.getHeight(); ++y)
            for (int x = 0; x < f.getWidth(); ++x)
            {
                const auto p = f.getPixelAt (x, y);
                if (p.getAlpha() == 0)
                    continue;
                if (p.getAlpha() == 255)
                {
                    // An assertion ends the test at the first wrong pixel, instead of reporting a
                    // failure for each one.
                    ASSERT_EQ (p.getRed(), c.red) << x << ", " << y;
                    ASSERT_EQ (p.getGreen(), c.green) << x << ", " << y;
                    ASSERT_EQ (p.getBlue(), c.blue) << x << ", " << y;
                    ++opaque;
                    continue;
                }
                // A partly covered pixel blends in the same colour, scaled by its alpha
                // (up to the rounding of the PNG round trip).
                const auto blended = f.getPixelAt (x, y).getPixelARGB();
                // getPixelARGB gives premultiplied channels, so the expected value is scaled the
                // same way: 246 at alpha 128 becomes 123. Comparing unpremultiplied values would
                // magnify rounding errors at low alpha.
                auto scaled = [&] (juce::uint8 channel) { return (int) channel * p.getAlpha() / 255; };
                ASSERT_NEAR (blended.getRed(), scaled (c.red), 4) << x << ", " << y;
                ASSERT_NEAR (blended.getGreen(), scaled (c.green), 4) << x << ", " << y;
                ASSERT_NEAR (blended.getBlue(), scaled (c.blue), 4) << x << ", " << y;
            }
        // Transparent pixels are skipped above, so a blank picture would otherwise pass. The limit
        // asks for more than eight opaque pixels per cell on average.
        EXPECT_GT (opaque, 95 * 8);
    }
}

TEST_P (FontTest, SpaceIsAnEmptyCellAndEveryOtherCodeHasAGlyph)
{
    for (bool doubleSize : { false, true })
    {
        const auto f = font (doubleSize);
        for (int code = 32; code <= 126; ++code)
        {
            int lit = 0;
            for (int column = 0; column < cellWidth (f); ++column)
                lit += litInColumn (f, code, column);
            if (code == ' ')
                EXPECT_EQ (lit, 0);
            else
                EXPECT_GT (lit, 0) << "code " << code;
        }
    }
}

TEST_P (FontTest, TheSixthColumnOfEveryCellIsEmpty)
{
    // The text routine never draws the last column of a standard cell, so
    // nothing may depend on it at either size.
    for (bool doubleSize : { false, true })
    {
        const auto f = font (doubleSize);
        // The scale comes from the picture, not from doubleSize, because the polyphony font stays
        // 10 high either way. Height 10 checks column 5, and height 20 checks columns 10 and 11.
        const int k = f.getHeight() / 10;
        for (int code = 32; code <= 126; ++code)
            for (int column = 5 * k; column < 6 * k; ++column)
                EXPECT_EQ (litInColumn (f, code, column), 0) << "code " << code;
    }
}

TEST_P (FontTest, LessAndGreaterAreArrowHeads)
{
    // An arrow head pointing left is widest at its right end, and the other
    // way round; both are mirror images of each other.
    const auto f = font (false);
    // Returns the lit counts of the outermost columns that have ink, leaving out the empty sixth
    // column. It relies on the glyph having some ink, since otherwise both indices stay at -1.
    auto firstAndLastLit = [&] (int code)
    {
        int first = -1, last = -1;
        for (int column = 0; column < 5; ++column)
            if (litInColumn (f, code, column) > 0)
            {
                if (first < 0)
                    first = column;
                last = column;
            }
        return std::make_pair (litInColumn (f, code, first), litInColumn (f, code, last));
    };
    const auto less = firstAndLastLit ('<');
    const auto greater = firstAndLastLit ('>');
    // The tip is a single pixel and the open end at least five. For the mirrored glyph the two
    // counts swap places.
    EXPECT_EQ (less.first, 1);
    EXPECT_GE (less.second, 5);
    EXPECT_EQ (greater.first, less.second);
    EXPECT_EQ (greater.second, less.first);
}

// The generator appends the font's name, giving tests such as
// Skin/FontTest.LessAndGreaterAreArrowHeads/green.
INSTANTIATE_TEST_SUITE_P (Skin, FontTest, testing::ValuesIn (fontCases),
                          [] (const testing::TestParamInfo<FontCase>& info) { return std::string (info.param.name); });

TEST (SkinFonts, TwinsAreDrawnAtTheirOwnResolution)
{
    // Not enlarged copies: slanted strokes get in-between pixels at double size.
    for (const auto* picture : { &skin::whiteFont, &skin::greenFont })
    {
        const auto f = skin::fetchSkinImage (*picture, true);
        ASSERT_EQ (f.getHeight(), 20);
        int partial = 0;
        for (int y = 0; y < f.getHeight(); ++y)
            for (int x = 0; x < f.getWidth(); ++x)
            {
                const auto alpha = f.getPixelAt (x, y).getAlpha();
                partial += alpha > 0 && alpha < 255 ? 1 : 0;
            }
        // Asks for more than one partly transparent pixel per cell on average.
        EXPECT_GT (partial, 95);
    }
}

TEST (SkinFonts, ThePolyphonyFontHasNoTwin)
{
    const auto standard = skin::fetchSkinImage (skin::polyphonyFont, false);
    // Comparing two juce::Image objects tests whether they share the same pixel data, not whether
    // their pixels match. Both requests must therefore hand back the very same image.
    EXPECT_TRUE (skin::fetchSkinImage (skin::polyphonyFont, true) == standard);
    EXPECT_EQ (standard.getHeight(), 10);
}

} // namespace
