/*
 * Draws text cell by cell from a font picture, whose height selects the source and destination
 * sizes before the loop maps each character to its cell.
 */
#include "text/BitmapText.h"

#include <cstdint>

void drawBitmapText (juce::Graphics& g, const juce::String& text, int x, int y,
                     const juce::Image& fontImage, int maxChars)
{
    const bool doubleSize = fontImage.getHeight() == 2 * bitmapGlyphHeight;
    const int k = doubleSize ? 2 : 1;
    const int sourceCell = bitmapGlyphAdvance * k;
    // The standard picture leaves the sixth column of a cell undrawn; the
    // double-size one is drawn whole, at half size.
    const int sourceWidth = doubleSize ? sourceCell : bitmapGlyphAdvance - 1;
    const int sourceHeight = fontImage.getHeight();
    const int destWidth = doubleSize ? bitmapGlyphAdvance : sourceWidth;
    const int destHeight = doubleSize ? bitmapGlyphHeight : sourceHeight;

    int count = text.length();
    if (maxChars < 0)
        count = 0;
    else if (maxChars > 0 && maxChars < count)
        count = maxChars;

    auto character = text.getCharPointer();
    for (int i = 0; i < count; ++i, x += bitmapGlyphAdvance)
    {
        // The signed cast makes codes 128 to 255 negative, so they fail the cell test below: 0xE9
        // becomes -23 and cell -55.
        const auto code = (std::int8_t) (std::uint8_t) (character.getAndAdvance() & 0xff);
        const int cell = code - 32;
        const int sourceX = cell * sourceCell;
        // Code 127 gives cell 95, just past a 95-cell picture. Skipping with continue still runs
        // the loop's increment, so x advances.
        if (cell < 0 || sourceX + sourceWidth > fontImage.getWidth())
            continue;

        g.drawImage (fontImage, x, y, destWidth, destHeight, sourceX, 0, sourceWidth, sourceHeight);
    }
}
