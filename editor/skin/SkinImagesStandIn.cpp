// Plain stand-in pictures with the sizes, frame layouts and twins of the real
// skin, so that the editor can be built, sized and tested before the drawn
// pictures exist. Each picture is drawn once, when the library loads, and kept
// as PNG bytes for the life of the process: the image cache keys its entries by
// their address.

#include "SkinImages.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <deque>
#include <vector>

namespace skin
{
namespace
{

// Palette entries of every stand-in: clear, then three opaque colours.
struct Palette
{
    // These take palette indices 1, 2 and 3 in this order, since encodePng puts the clear entry at
    // index 0 before them. drawIndices writes those numbers directly, so reordering the fields or
    // the loop in encodePng would swap colours.
    std::uint32_t fill, edge, detail;  // 0xRRGGBB
};

// The look decides which palette indices get painted: plain and filmstrip use 1, 2 and 3, font
// only 0 and 1, clear only 0 and 2.
enum class Look
{
    plain,      // filled with an edge
    font,       // one box per glyph cell in the glyph colour, clear around it
    filmstrip,  // 128 frames, each with a bar as long as its frame number
    clear       // fully transparent with an edge, for overlays
};

struct Drawing
{
    // Width and height are final pixel sizes, already multiplied by k. Inside the drawing code k
    // only scales edges, bars, glyph cells and grid spacing.
    int width, height, k;  // k = 2 for a double-size twin
    Look look;
    Palette palette;
};

// One byte per pixel: the palette index.
std::vector<std::uint8_t> drawIndices (const Drawing& d)
{
    // Every pixel starts as index 1, the fill colour. The looks that need a clear ground reset it
    // to 0 first.
    std::vector<std::uint8_t> pixels ((std::size_t) d.width * (std::size_t) d.height, 1);
    // Pixels are stored row by row without padding, so in a picture 46 wide, x = 3, y = 2 is
    // element 95. There is no bounds check; the loops below must stay inside the picture.
    auto at = [&] (int x, int y) -> std::uint8_t& { return pixels[(std::size_t) y * (std::size_t) d.width + (std::size_t) x]; };

    // Paints a border k pixels thick just inside the given band of rows, which lets a filmstrip
    // outline each frame separately. A picture no thicker than the border becomes all edge: the 83
    // x 1 slider track has index 2 throughout.
    auto edgeOf = [&] (int top, int frameHeight) {
        for (int y = top; y < top + frameHeight; ++y)
            for (int x = 0; x < d.width; ++x)
                if (x < d.k || y < top + d.k || x >= d.width - d.k || y >= top + frameHeight - d.k)
                    at (x, y) = 2;
    };

    switch (d.look)
    {
        // The edge goes first, and the grid then recolours only pixels still at index 1, so grid
        // lines never cut through the border. An 84 x 18 picture gets a single vertical line at x
        // = 64, from y = 1 to 16.
        case Look::plain:
            edgeOf (0, d.height);
            // A grid every 64 logical pixels makes scaling visible.
            for (int y = 0; y < d.height; ++y)
                for (int x = 0; x < d.width; ++x)
                    if ((x % (64 * d.k) == 0 || y % (64 * d.k) == 0) && at (x, y) == 1)
                        at (x, y) = 3;
            break;

        // The border is drawn after the clearing, which would otherwise wipe it out.
        case Look::clear:
            std::fill (pixels.begin(), pixels.end(), std::uint8_t (0));
            edgeOf (0, d.height);
            break;

        case Look::font:
        {
            // Cells have no edge, so the ground between the glyph boxes stays transparent.
            std::fill (pixels.begin(), pixels.end(), std::uint8_t (0));
            // A 570 pixel wide font gives 570 / 6 = 95 cells, and its twin gives 1140 / 12 = 95 as
            // well. Cell c stands for character code 32 + c, so 'A' (65) is cell 33 and starts at
            // x = 198.
            const int cell = 6 * d.k;
            for (int c = 0; c < d.width / cell; ++c)
            {
                if (c == 0)
                    continue;  // the blank stays blank
                // The box covers 5 of the cell's 6 columns and 8 of its 10 rows, which leaves a
                // gap to the next glyph and a clear row above and below.
                for (int y = d.k; y < 9 * d.k; ++y)
                    for (int x = 0; x < 5 * d.k; ++x)
                        at (c * cell + x, y) = 1;
            }
            break;
        }

        case Look::filmstrip:
        {
            // The height should be a multiple of 128: 5888 gives frames of 46 rows and 9472 frames
            // of 74. Any remainder would be left as plain fill at the bottom.
            const int frameHeight = d.height / 128;
            for (int frame = 0; frame < 128; ++frame)
            {
                const int top = frame * frameHeight;
                edgeOf (top, frameHeight);
                // Multiplying before dividing keeps the integer steps even. In a strip 46 wide the
                // bar is 0 pixels long at frame 0, 44 * 64 / 127 = 22 at frame 64 and 44 at frame
                // 127, where it just meets the right edge without covering it.
                const int bar = (d.width - 2 * d.k) * frame / 127;
                // The bar is 2 * k rows thick around the middle of the frame, rows 22 and 23 of a
                // 46 row frame.
                for (int y = top + frameHeight / 2 - d.k; y < top + frameHeight / 2 + d.k; ++y)
                    for (int x = d.k; x < d.k + bar; ++x)
                        at (x, y) = 3;
            }
            break;
        }
    }
    return pixels;
}

// PNG stores its integers with the highest byte first, whatever the machine's own order: 1024
// becomes 00 00 04 00.
void appendBigEndian (std::vector<std::uint8_t>& out, std::uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back ((std::uint8_t) (value >> shift));
}

void appendChunk (std::vector<std::uint8_t>& out, const char* type, const std::vector<std::uint8_t>& data)
{
    // The length counts the data alone, without the type or the checksum.
    appendBigEndian (out, (std::uint32_t) data.size());
    // Kept as an index, not a pointer, because the inserts below may reallocate the vector.
    const auto typeStart = out.size();
    out.insert (out.end(), type, type + 4);
    out.insert (out.end(), data.begin(), data.end());
    // The checksum covers the type and the data but not the length, so it starts at typeStart. For
    // an empty chunk it covers just the four type bytes.
    const auto crc = crc32 (0L, out.data() + typeStart, (uInt) (out.size() - typeStart));
    appendBigEndian (out, (std::uint32_t) crc);
}

// An 8-bit palette PNG: small and quick to write, and every PNG reader expands it.
std::vector<std::uint8_t> encodePng (const Drawing& d)
{
    const auto indices = drawIndices (d);

    std::vector<std::uint8_t> rows;
    // Each row carries one extra byte in front for its filter type, hence one more byte per row
    // than there are pixels.
    rows.reserve (indices.size() + (std::size_t) d.height);
    for (int y = 0; y < d.height; ++y)
    {
        rows.push_back (0);  // no filter
        const auto* row = indices.data() + (std::size_t) y * (std::size_t) d.width;
        rows.insert (rows.end(), row, row + d.width);
    }

    // compressBound gives the worst-case output size. compressedSize goes in as the buffer's
    // capacity and comes back as the length really written, which is why the vector is trimmed
    // afterwards. Level 1 favours speed over size.
    std::vector<std::uint8_t> compressed (compressBound ((uLong) rows.size()));
    auto compressedSize = (uLongf) compressed.size();
    compress2 (compressed.data(), &compressedSize, rows.data(), (uLong) rows.size(), 1);
    compressed.resize (compressedSize);

    std::vector<std::uint8_t> header;
    appendBigEndian (header, (std::uint32_t) d.width);
    appendBigEndian (header, (std::uint32_t) d.height);
    header.insert (header.end(), { 8, 3, 0, 0, 0 });  // 8 bits, palette, deflate, no filter set, no interlace

    std::vector<std::uint8_t> palette { 0, 0, 0 };
    // The casts keep the low byte after each shift, so 0xd8d8d0 becomes 216, 216, 208.
    for (const auto rgb : { d.palette.fill, d.palette.edge, d.palette.detail })
        palette.insert (palette.end(), { (std::uint8_t) (rgb >> 16), (std::uint8_t) (rgb >> 8), (std::uint8_t) rgb });
    // One alpha value per palette entry, in the same order: index 0 is transparent, the other
    // three are opaque.
    const std::vector<std::uint8_t> alpha { 0, 255, 255, 255 };

    std::vector<std::uint8_t> png { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n' };
    // The order matters to readers: the header comes first, the palette before its alpha values,
    // both before the pixel data, and the empty IEND last.
    appendChunk (png, "IHDR", header);
    appendChunk (png, "PLTE", palette);
    appendChunk (png, "tRNS", alpha);
    appendChunk (png, "IDAT", compressed);
    appendChunk (png, "IEND", {});
    return png;
}

// Never shrinks, so every Picture's address stays valid until the process ends.
std::deque<std::vector<std::uint8_t>>& encodedPictures()
{
    // A local static is built on the first call, so it is ready when the first Picture is
    // initialised during loading, whichever that is.
    static std::deque<std::vector<std::uint8_t>> pictures;
    return pictures;
}

// Takes the logical size and scales it by k, so 1024 x 720 with k = 2 is drawn at 2048 x 1440. The
// returned Picture only points into encodedPictures; a deque grows at its end without moving the
// elements it holds, so earlier pointers survive later calls.
Picture standIn (int width, int height, Look look, Palette palette, int k = 1)
{
    const auto& bytes = encodedPictures().emplace_back (encodePng ({ width * k, height * k, k, look, palette }));
    return { bytes.data(), bytes.size() };
}

Picture twinOf (int width, int height, Look look, Palette palette)
{
    return standIn (width, height, look, palette, 2);
}

// Values are in the order fill, edge, detail.
constexpr Palette light { 0xd8d8d0, 0x8a8a80, 0xc4c4bb };
constexpr Palette dark { 0x2e3034, 0x6a6e74, 0x3c3f44 };
constexpr Palette arpLight { 0xc8d4e0, 0x6a7e94, 0xb8c4d0 };
constexpr Palette arpDark { 0x26303c, 0x5a6e84, 0x303a46 };
constexpr Palette tuningLight { 0xe0d4c0, 0x94806a, 0xd0c4b0 };
constexpr Palette tuningDark { 0x3c3026, 0x846e5a, 0x463a30 };
constexpr Palette effect { 0xb0c8b0, 0x587058, 0xa0b8a0 };
constexpr Palette patch { 0x9090c0, 0x404070, 0x8080b0 };
// In the filmstrips the third colour is the bar that shows the frame number.
constexpr Palette control { 0x707880, 0x20262c, 0xe0a030 };
constexpr Palette onImage { 0x40c060, 0x206030, 0x60e080 };
// Look::clear paints only the edge, so the second colour is the one that shows.
constexpr Palette selection { 0xffffff, 0xffd040, 0xffffff };
constexpr Palette meter { 0xe04040, 0x802020, 0xff8080 };
// Look::font paints only the fill colour; the other two entries of the glyph palettes are never
// drawn.
constexpr Palette whiteGlyphs { 0xffffff, 0xffffff, 0xffffff };
constexpr Palette greenGlyphs { 0x42f670, 0x42f670, 0x42f670 };
constexpr Palette polyphonyGlyphs { 0x00ccff, 0x00ccff, 0x00ccff };

} // namespace

// Every picture with its twin, in the header's order. A twin has no
// declaration outside this file, so as a const object it stays private here.
#define VARNEL_STAND_IN(name, w, h, look, palette)       \
    const Picture name = standIn (w, h, look, palette);  \
    const Picture name##Twin = twinOf (w, h, look, palette);
// For pictures without a double-size version. They must stay out of the pairs table, since
// VARNEL_PAIR would name a Twin constant that does not exist.
#define VARNEL_STAND_IN_ALONE(name, w, h, look, palette) \
    const Picture name = standIn (w, h, look, palette);

// Sizes here are always the standard ones; the macro derives the twin's. These definitions run
// their drawing code as dynamic initialisation, from top to bottom.
VARNEL_STAND_IN (backgroundLight, 1024, 720, Look::plain, light)
VARNEL_STAND_IN (backgroundDark, 1024, 720, Look::plain, dark)
VARNEL_STAND_IN (arpeggiatorPanelLight, 1024, 210, Look::plain, arpLight)
VARNEL_STAND_IN (arpeggiatorPanelDark, 1024, 210, Look::plain, arpDark)
VARNEL_STAND_IN (tuningPanelLight, 336, 96, Look::plain, tuningLight)
VARNEL_STAND_IN_ALONE (tuningPanelDark, 336, 96, Look::plain, tuningDark)
VARNEL_STAND_IN (chorusPanel, 355, 96, Look::plain, effect)
VARNEL_STAND_IN (limiterPanel, 355, 96, Look::plain, effect)
VARNEL_STAND_IN (distortionPanel, 355, 96, Look::plain, effect)
VARNEL_STAND_IN (osc2NoisePatch, 101, 18, Look::plain, patch)
VARNEL_STAND_IN (osc3NoisePatch, 101, 18, Look::plain, patch)
VARNEL_STAND_IN (super7Patch, 100, 116, Look::plain, patch)

VARNEL_STAND_IN (whiteFont, 570, 10, Look::font, whiteGlyphs)
VARNEL_STAND_IN (greenFont, 570, 10, Look::font, greenGlyphs)
VARNEL_STAND_IN_ALONE (polyphonyFont, 570, 10, Look::font, polyphonyGlyphs)

VARNEL_STAND_IN (knobSizeStrip, 46, 5888, Look::filmstrip, control)
VARNEL_STAND_IN (knobBodyStrip, 46, 5888, Look::filmstrip, control)
VARNEL_STAND_IN (knobPointerStrip, 46, 5888, Look::filmstrip, control)
VARNEL_STAND_IN (knobArcUnipolarStrip, 46, 5888, Look::filmstrip, control)
VARNEL_STAND_IN (knobArcBipolarStrip, 46, 5888, Look::filmstrip, control)
VARNEL_STAND_IN (wheelStrip, 20, 9472, Look::filmstrip, control)

VARNEL_STAND_IN (sliderHandle, 14, 25, Look::plain, control)
VARNEL_STAND_IN (sliderTrackHorizontal, 83, 1, Look::plain, control)
VARNEL_STAND_IN (sliderTrackVertical, 1, 51, Look::plain, control)
VARNEL_STAND_IN_ALONE (stepEditorFooter, 609, 20, Look::plain, control)

VARNEL_STAND_IN (enableFilterOn, 37, 18, Look::plain, onImage)
VARNEL_STAND_IN (enableFilter2On, 37, 18, Look::plain, onImage)
VARNEL_STAND_IN (enableLimiterOn, 84, 18, Look::plain, onImage)
VARNEL_STAND_IN (enableChorusOn, 84, 18, Look::plain, onImage)
VARNEL_STAND_IN (enableDelayOn, 84, 18, Look::plain, onImage)
VARNEL_STAND_IN (enableDistortionOn, 84, 18, Look::plain, onImage)
VARNEL_STAND_IN (pitchRangeLinkOn, 23, 14, Look::plain, onImage)
VARNEL_STAND_IN (randomPhaseOn, 40, 14, Look::plain, onImage)
VARNEL_STAND_IN (unisonModeOn, 40, 14, Look::plain, onImage)
VARNEL_STAND_IN (filterAfterAmpOn, 40, 14, Look::plain, onImage)
VARNEL_STAND_IN (delaySyncOn, 40, 14, Look::plain, onImage)
VARNEL_STAND_IN (delayCrossOn, 40, 14, Look::plain, onImage)
VARNEL_STAND_IN (modulation14On, 40, 14, Look::plain, onImage)
VARNEL_STAND_IN (modulation58On, 40, 14, Look::plain, onImage)
VARNEL_STAND_IN (w3KeytrackOn, 33, 14, Look::plain, onImage)
VARNEL_STAND_IN (arpEnabledOn, 22, 14, Look::plain, onImage)
VARNEL_STAND_IN (midiSoloOn, 16, 16, Look::plain, onImage)
VARNEL_STAND_IN (arpEditVOn, 16, 15, Look::plain, onImage)
VARNEL_STAND_IN (arpEdit1On, 16, 15, Look::plain, onImage)
VARNEL_STAND_IN (arpEdit2On, 16, 15, Look::plain, onImage)
VARNEL_STAND_IN (limitReleaseShapeOn, 40, 14, Look::plain, onImage)
VARNEL_STAND_IN (filterAltOn, 40, 14, Look::plain, onImage)
VARNEL_STAND_IN (lfoFadeInOn, 14, 18, Look::plain, onImage)
VARNEL_STAND_IN (arpLockOn, 16, 15, Look::plain, onImage)
VARNEL_STAND_IN (showTuningOn, 24, 14, Look::plain, onImage)

VARNEL_STAND_IN_ALONE (largeSelection, 84, 18, Look::clear, selection)
VARNEL_STAND_IN_ALONE (smallSelection, 37, 18, Look::clear, selection)
// The meter's twin is not exactly twice the standard picture.
const Picture limiterMeter = standIn (84, 18, Look::plain, meter);
// twinOf would give 168 x 36, so the size is spelled out. k keeps its default of 1 here, which
// makes the edge one pixel thick.
const Picture limiterMeterTwin = standIn (170, 36, Look::plain, meter);

#undef VARNEL_STAND_IN
#undef VARNEL_STAND_IN_ALONE

namespace
{

// Refers to the two Picture constants instead of copying them, so an entry can't differ from the
// definition above.
struct Pair
{
    const Picture& standard;
    const Picture& twin;
};

#define VARNEL_PAIR(name) Pair { name, name##Twin }
// The size must equal the number of entries: one too many does not compile, and neither does one
// too few, because a Pair's references can't be left unset. A new picture with a twin needs both
// an entry here and a higher count.
const std::array<Pair, 48> pairs {
    VARNEL_PAIR (backgroundLight), VARNEL_PAIR (backgroundDark),
    VARNEL_PAIR (arpeggiatorPanelLight), VARNEL_PAIR (arpeggiatorPanelDark),
    VARNEL_PAIR (tuningPanelLight),
    VARNEL_PAIR (chorusPanel), VARNEL_PAIR (limiterPanel), VARNEL_PAIR (distortionPanel),
    VARNEL_PAIR (osc2NoisePatch), VARNEL_PAIR (osc3NoisePatch), VARNEL_PAIR (super7Patch),
    VARNEL_PAIR (whiteFont), VARNEL_PAIR (greenFont),
    VARNEL_PAIR (knobSizeStrip), VARNEL_PAIR (knobBodyStrip), VARNEL_PAIR (knobPointerStrip),
    VARNEL_PAIR (knobArcUnipolarStrip), VARNEL_PAIR (knobArcBipolarStrip), VARNEL_PAIR (wheelStrip),
    VARNEL_PAIR (sliderHandle), VARNEL_PAIR (sliderTrackHorizontal), VARNEL_PAIR (sliderTrackVertical),
    VARNEL_PAIR (enableFilterOn), VARNEL_PAIR (enableFilter2On), VARNEL_PAIR (enableLimiterOn),
    VARNEL_PAIR (enableChorusOn), VARNEL_PAIR (enableDelayOn), VARNEL_PAIR (enableDistortionOn),
    VARNEL_PAIR (pitchRangeLinkOn), VARNEL_PAIR (randomPhaseOn), VARNEL_PAIR (unisonModeOn),
    VARNEL_PAIR (filterAfterAmpOn), VARNEL_PAIR (delaySyncOn), VARNEL_PAIR (delayCrossOn),
    VARNEL_PAIR (modulation14On), VARNEL_PAIR (modulation58On), VARNEL_PAIR (w3KeytrackOn),
    VARNEL_PAIR (arpEnabledOn), VARNEL_PAIR (midiSoloOn),
    VARNEL_PAIR (arpEditVOn), VARNEL_PAIR (arpEdit1On), VARNEL_PAIR (arpEdit2On),
    VARNEL_PAIR (limitReleaseShapeOn), VARNEL_PAIR (filterAltOn), VARNEL_PAIR (lfoFadeInOn),
    VARNEL_PAIR (arpLockOn), VARNEL_PAIR (showTuningOn), VARNEL_PAIR (limiterMeter),
};
#undef VARNEL_PAIR

} // namespace

// Defines the same function as SkinImages.cpp, so a program links one of the two files, not both.
juce::Image fetchSkinImage (const void* data, std::size_t size, bool doubleSize)
{
    // The match is on the address of the standard data, and the twin's own size replaces the one
    // passed in. A picture without an entry, such as polyphonyFont, falls through and comes back
    // in its standard resolution even with the flag set.
    if (doubleSize)
        for (const auto& pair : pairs)
            if (pair.standard.data == data)
                return juce::ImageCache::getFromMemory (pair.twin.data, (int) pair.twin.size);

    return juce::ImageCache::getFromMemory (data, (int) size);
}

} // namespace skin
