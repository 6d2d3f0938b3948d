#pragma once

#include <juce_graphics/juce_graphics.h>

// Every widget text is drawn from a font picture: one row of 95 glyph cells
// for the character codes 32 to 126, 6 x 10 pixels each, or 12 x 20 in the
// double-size picture, which draws at half size so that a text keeps its
// 6 x 10 logical cells at every editor scale.
inline constexpr int bitmapGlyphAdvance = 6;
inline constexpr int bitmapGlyphHeight = 10;

// Draws text with its first cell at (x, y). maxChars 0 draws the whole text,
// a positive limit at most that many characters, a negative one none. A
// character whose code has a low byte outside 32..126 draws nothing but still
// takes its 6 pixels.
void drawBitmapText (juce::Graphics& g, const juce::String& text, int x, int y,
                     const juce::Image& fontImage, int maxChars);
