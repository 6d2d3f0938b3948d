#pragma once

// The editor's bitmap lettering: 95 glyphs for the codes 32 to 126, each
// drawn on a grid of 5 x 10 pixels. Capitals stand on rows 1 to 7, the
// baseline is row 7 and descenders use rows 8 and 9. "<" and ">" are arrow
// heads, since the lists use them to mark their wave placeholders.
namespace skingen
{

constexpr int glyphColumns = 5;
constexpr int glyphRows = 10;
constexpr int firstGlyph = 32;
constexpr int glyphCount = 95;

// Row r of glyph g, as five characters: '#' lit, '.' dark.
const char* glyphRow (int glyph, int row);

} // namespace skingen
