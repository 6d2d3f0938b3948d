#pragma once

#include <juce_graphics/juce_graphics.h>

// Font pictures made in code: every cell, its sixth column included, filled
// with a colour of its own, so that a probed pixel tells which glyph drew it.
namespace font_fixture
{

inline juce::Colour cellColour (int cell)
{
    return juce::Colour ((juce::uint8) (cell * 2 + 1), (juce::uint8) (200 - cell), (juce::uint8) 77);
}

inline juce::Colour glyphColour (char c) { return cellColour (c - 32); }

inline juce::Image makeFont (bool doubleSize, float alpha = 1.0f)
{
    const int k = doubleSize ? 2 : 1;
    juce::Image font (juce::Image::ARGB, 570 * k, 10 * k, true);
    juce::Graphics g (font);
    for (int cell = 0; cell < 95; ++cell)
    {
        g.setColour (cellColour (cell).withAlpha (alpha));
        g.fillRect (cell * 6 * k, 0, 6 * k, 10 * k);
    }
    return font;
}

inline bool isClear (const juce::Image& image, int x, int y) { return image.getPixelAt (x, y).getAlpha() == 0; }

} // namespace font_fixture
