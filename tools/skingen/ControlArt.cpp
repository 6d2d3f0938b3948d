/*
 * Paints the pictures of the knobs, wheel, sliders, keys, meter and step pads, plus a bitmap
 * lettering sheet, and returns each as a finished image. The slider track and the lettering write
 * image pixels directly; the other painters open a Canvas, draw in logical units and return its
 * picture. Knob and wheel strips stack 128 frames from top to bottom, and a frame's index divided
 * by 127 is the value it shows. The knob layers share one frame size and one centre, so their
 * strips line up when laid over each other. The panel painters also call knobAngle and
 * drawStepPad, which keeps the scale dots and unlit pads in register with these pictures.
 */
#include "ControlArt.h"

#include "Art.h"
#include "GlyphSet.h"

namespace skingen
{
namespace
{
// Knob measures are logical units inside one 46 x 46 frame. The widest stroke on arcRadius is 4.5,
// so it reaches 19.5 + 2.25 = 21.75 from the centre and stays within the half size of 23. A larger
// radius or a wider stroke would soon be cut by the frame's clip.
constexpr float knobSize = 46.0f;
constexpr float knobCentre = 23.0f;
constexpr float arcRadius = 19.5f;
// Angles are radians clockwise from twelve o'clock, as addCentredArc measures them, so -sweep lies
// at the lower left and +sweep at the lower right, with a gap of 90 degrees at the bottom.
constexpr float sweep = juce::MathConstants<float>::pi * 0.75f; // 135 degrees each side

// Draws from back to front, so the order decides what stays visible: the dark edge of radius 15
// shows only as a thin line around the rim of 14, and the face of 11 covers the middle of the rim.
// Nothing depends on the value, so the frames of the body strip are all alike.
void drawKnobBody (juce::Graphics& g)
{
    // Groove the value arc runs in.
    juce::Path groove;
    groove.addCentredArc (knobCentre, knobCentre, arcRadius, arcRadius, 0.0f, -sweep, sweep, true);
    g.setColour (juce::Colour (0xe0090b0d));
    g.strokePath (groove, juce::PathStrokeType (4.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    g.setColour (juce::Colour (0xff1d2126));
    g.strokePath (groove, juce::PathStrokeType (2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    // Cap: shadow, knurled rim, domed face.
    g.setColour (juce::Colours::black.withAlpha (0.45f));
    // The shadow is a circle of radius 15.5 centred 1.5 units below the knob's centre, so it shows
    // mainly under the cap.
    g.fillEllipse (knobCentre - 15.5f, knobCentre - 14.0f, 31.0f, 31.0f);
    g.setColour (juce::Colour (0xff07080a));
    g.fillEllipse (knobCentre - 15.0f, knobCentre - 15.0f, 30.0f, 30.0f);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff5b636c), 0.0f, knobCentre - 14.0f,
                                             juce::Colour (0xff1f2327), 0.0f, knobCentre + 14.0f, false));
    g.fillEllipse (knobCentre - 14.0f, knobCentre - 14.0f, 28.0f, 28.0f);
    g.setColour (juce::Colours::black.withAlpha (0.3f));
    g.drawEllipse (knobCentre - 12.3f, knobCentre - 12.3f, 24.6f, 24.6f, 1.2f);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff474e56), knobCentre, knobCentre - 11.0f,
                                             juce::Colour (0xff2b3035), knobCentre, knobCentre + 11.0f, false));
    g.fillEllipse (knobCentre - 11.0f, knobCentre - 11.0f, 22.0f, 22.0f);
    g.setColour (juce::Colours::white.withAlpha (0.16f));
    g.drawEllipse (knobCentre - 10.5f, knobCentre - 10.5f, 21.0f, 21.0f, 0.8f);
    // The gloss fades to nothing at knobCentre + 2, which is also where its ellipse ends, so it
    // has no visible lower edge.
    g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (0.12f), knobCentre, knobCentre - 10.0f,
                                             juce::Colours::transparentWhite, knobCentre, knobCentre + 2.0f, false));
    g.fillEllipse (knobCentre - 9.0f, knobCentre - 10.0f, 18.0f, 12.0f);
}

// Draws the lit value arc between two angles given in either order. A bipolar arc runs from 0 to
// the angle, so for values below the centre the end is the smaller angle and the two are swapped.
void drawArc (juce::Graphics& g, float from, float to)
{
    // An empty range would otherwise leave a dot from the rounded caps. Frame 0 of the unipolar
    // strip is blank for this reason. On the bipolar strip the middle falls between frames 63 and
    // 64, about 0.019 radians to each side, so both pass this test and show a short mark.
    if (std::abs (to - from) < 0.01f)
        return;
    juce::Path arc;
    arc.addCentredArc (knobCentre, knobCentre, arcRadius, arcRadius, 0.0f, juce::jmin (from, to), juce::jmax (from, to), true);
    // Three strokes of falling width on the same path make a wide faint glow, the solid colour and
    // a thin light core; the wide one must come first or it would tint the others.
    g.setColour (accent.withAlpha (0.28f));
    g.strokePath (arc, juce::PathStrokeType (4.5f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    g.setColour (accent);
    g.strokePath (arc, juce::PathStrokeType (2.4f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    g.setColour (juce::Colours::white.withAlpha (0.35f));
    g.strokePath (arc, juce::PathStrokeType (0.8f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

void drawPointer (juce::Graphics& g, float angle)
{
    // The angle counts clockwise from the top while y grows downwards, hence the minus on the
    // cosine. Angle 0 gives s = 0 and c = -1, a line from (23, 19) to (23, 11): from radius 4 out
    // to radius 12, just past the edge of the face.
    const float s = std::sin (angle);
    const float c = -std::cos (angle);
    const juce::Line<float> line (knobCentre + s * 4.0f, knobCentre + c * 4.0f, knobCentre + s * 12.0f, knobCentre + c * 12.0f);
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    g.drawLine (line.withShortenedStart (0.0f).withShortenedEnd (0.0f), 3.2f);
    g.setColour (juce::Colour (0xfff3f6f8));
    g.drawLine (line, 2.0f);
}
// Combines groove, cap, arc and pointer in one picture with the same centre and radii as the
// separate layers, so its extent matches theirs. The arc always starts at -sweep here, even for
// knobs whose shown arc starts at the top.
void drawKnobSilhouette (juce::Graphics& g, float angle)
{
    juce::Path groove;
    groove.addCentredArc (knobCentre, knobCentre, arcRadius, arcRadius, 0.0f, -sweep, sweep, true);
    g.setColour (juce::Colour (0xff0b0d0f));
    g.strokePath (groove, juce::PathStrokeType (4.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    g.setColour (juce::Colour (0xff30353b));
    g.fillEllipse (knobCentre - 14.0f, knobCentre - 14.0f, 28.0f, 28.0f);
    juce::Path arc;
    arc.addCentredArc (knobCentre, knobCentre, arcRadius, arcRadius, 0.0f, -sweep, angle, true);
    g.setColour (accent);
    g.strokePath (arc, juce::PathStrokeType (2.4f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    drawPointer (g, angle);
}
} // namespace

// Maps 0 to -135 degrees, 0.5 to straight up and 1 to +135 degrees. The input is not clamped, so
// callers must keep it within 0 to 1 to stay on the groove.
float knobAngle (float proportion)
{
    return -sweep + 2.0f * sweep * proportion;
}

juce::Image paintKnobStrip (KnobLayer layer, int scale)
{
    // One column of frames: 46 x 5888 logical units, since 46 * 128 = 5888.
    Canvas canvas ((int) knobSize, (int) knobSize * stripFrames, scale);
    auto& g = canvas.g();
    for (int frame = 0; frame < stripFrames; ++frame)
    {
        // Restores the transform and clip at the end of each pass. Without it the translations
        // would add up and the clips would intersect to nothing from the second frame on.
        juce::Graphics::ScopedSaveState state (g);
        g.addTransform (juce::AffineTransform::translation (0.0f, knobSize * (float) frame));
        // The clip is set after the translation, so it is given in the frame's own coordinates and
        // keeps strokes out of the neighbouring frames.
        g.reduceClipRegion (0, 0, (int) knobSize, (int) knobSize);
        // Dividing by 127 rather than 128 lets the last frame reach exactly 1, the full +135
        // degrees.
        const float angle = knobAngle ((float) frame / (float) (stripFrames - 1));
        switch (layer)
        {
            case KnobLayer::Size:
                // Never shown, only measured: the whole knob in flat shades.
                drawKnobSilhouette (g, angle);
                break;
            case KnobLayer::Body: drawKnobBody (g); break;
            case KnobLayer::Pointer: drawPointer (g, angle); break;
            case KnobLayer::ArcUnipolar: drawArc (g, -sweep, angle); break;
            case KnobLayer::ArcBipolar: drawArc (g, 0.0f, angle); break;
        }
    }
    return canvas.image();
}

juce::Image paintWheelStrip (int scale)
{
    constexpr float w = 20.0f;
    constexpr float h = 74.0f;
    Canvas canvas ((int) w, (int) h * stripFrames, scale);
    auto& g = canvas.g();
    for (int frame = 0; frame < stripFrames; ++frame)
    {
        juce::Graphics::ScopedSaveState state (g);
        g.addTransform (juce::AffineTransform::translation (0.0f, h * (float) frame));
        g.reduceClipRegion (0, 0, (int) w, (int) h);
        const float p = (float) frame / (float) (stripFrames - 1);

        g.setColour (juce::Colour (0xff050607));
        g.fillRoundedRectangle (0.0f, 0.0f, w, h, 3.0f);
        const juce::Rectangle<float> drum (2.5f, 2.0f, w - 5.0f, h - 4.0f);
        g.setGradientFill (juce::ColourGradient::horizontal (juce::Colour (0xff1b1e22), drum.getX(),
                                                             juce::Colour (0xff1b1e22), drum.getRight()));
        // The brightest stop sits at 45 percent of the width, slightly left of the middle, so the
        // drum looks round from side to side.
        juce::ColourGradient across (juce::Colour (0xff1a1d21), drum.getX(), 0.0f, juce::Colour (0xff16181b), drum.getRight(), 0.0f, false);
        across.addColour (0.45, juce::Colour (0xff5d656e));
        g.setGradientFill (across);
        g.fillRoundedRectangle (drum, 2.0f);

        // Ridges roll with the wheel: their phase follows the value.
        const float spacing = 4.0f;
        // The phase falls as p rises, so the ridges move upwards with the marker: 60 units over
        // the whole range against the marker's 58. Both ends give a phase of 0, as 60 is a
        // multiple of the spacing.
        const float phase = std::fmod ((1.0f - p) * 60.0f, spacing);
        for (float y = drum.getY() + phase; y < drum.getBottom(); y += spacing)
        {
            const float t = (y - drum.getCentreY()) / (drum.getHeight() * 0.5f);
            // Treats the drum as a cylinder seen from the front: facing is 1 at mid-height and 0
            // at the rims, so ridges fade where the surface turns away. The lower limit of 0 keeps
            // rounding from passing a negative number to the square root.
            const float facing = std::sqrt (juce::jmax (0.0f, 1.0f - t * t));
            g.setColour (juce::Colours::black.withAlpha (0.25f + 0.35f * facing));
            g.fillRect (drum.getX(), y, drum.getWidth(), 1.0f);
            g.setColour (juce::Colours::white.withAlpha (0.10f * facing));
            g.fillRect (drum.getX(), y + 1.0f, drum.getWidth(), 0.5f);
        }

        // The marker moves from the bottom (minimum) to the top (maximum).
        const float markerY = drum.getBottom() - 6.0f - p * (drum.getHeight() - 12.0f);
        // With the drum from y = 2 to 72, the marker's centre runs from 66 at p = 0 to 8 at p = 1.
        // It is drawn before the curvature shading so that it darkens towards the rims as well.
        const float t = (markerY - drum.getCentreY()) / (drum.getHeight() * 0.5f);
        const float facing = std::sqrt (juce::jmax (0.0f, 1.0f - t * t));
        g.setColour (accent.withAlpha (0.35f + 0.65f * facing));
        g.fillRect (drum.getX(), markerY - 1.0f, drum.getWidth(), 2.0f);

        // Curvature: the drum darkens towards its top and bottom.
        juce::ColourGradient curve (juce::Colours::black.withAlpha (0.75f), 0.0f, drum.getY(),
                                    juce::Colours::black.withAlpha (0.75f), 0.0f, drum.getBottom(), false);
        // The stops at 0.3 and 0.7 hold the shade near the rims: a straight fade from 0.75 to the
        // clear middle would still be 0.3 there, twice the 0.15 set here.
        curve.addColour (0.5, juce::Colours::transparentBlack);
        curve.addColour (0.3, juce::Colours::black.withAlpha (0.15f));
        curve.addColour (0.7, juce::Colours::black.withAlpha (0.15f));
        g.setGradientFill (curve);
        g.fillRoundedRectangle (drum, 2.0f);
    }
    return canvas.image();
}

juce::Image paintSliderHandle (int scale)
{
    Canvas canvas (14, 25, scale);
    auto& g = canvas.g();
    const juce::Rectangle<float> cap (1.0f, 1.0f, 12.0f, 23.0f);
    g.setColour (juce::Colours::black.withAlpha (0.35f));
    // Shifted down by one unit, the shadow ends at y = 25, exactly the lower edge of the picture.
    g.fillRoundedRectangle (cap.translated (0.0f, 1.0f), 2.5f);
    g.setColour (juce::Colour (0xff14171a));
    g.fillRoundedRectangle (cap, 2.5f);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xfff1f3f5), 0.0f, cap.getY(),
                                             juce::Colour (0xffa1a9b2), 0.0f, cap.getBottom(), false));
    g.fillRoundedRectangle (cap.reduced (1.0f), 1.75f);
    // Grip lines and the centre mark.
    for (float y : { 5.0f, 7.0f, 17.0f, 19.0f })
    {
        g.setColour (juce::Colours::black.withAlpha (0.22f));
        g.fillRect (3.0f, y, 8.0f, 0.75f);
    }
    g.setColour (juce::Colour (0xff1a6f96));
    g.fillRect (6.0f, 3.0f, 2.0f, 19.0f);
    return canvas.image();
}

juce::Image paintSliderTrack (int width, int height)
{
    juce::Image image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
    image.clear (image.getBounds(), accent);
    return image;
}

juce::Image paintOnImage (int width, int height, int scale, const juce::String& text)
{
    // Width and height are pixels, while the Canvas wants logical units. They should be multiples
    // of scale, because the division drops any remainder.
    Canvas canvas (width / scale, height / scale, scale);
    drawKey (canvas.g(), { 0.0f, 0.0f, (float) (width / scale), (float) (height / scale) }, true, text);
    return canvas.image();
}

juce::Image paintSelection (int width, int height)
{
    Canvas canvas (width, height, 1);
    auto& g = canvas.g();
    g.setColour (accent.withAlpha (0.85f));
    g.drawRect (0, 0, width, height, 1);
    g.setColour (accent);
    // The bar fills the rows height - 3 and height - 2, resting on the outline's bottom row, and
    // stays two pixels clear of both sides.
    g.fillRect (2, height - 3, width - 4, 2);
    return canvas.image();
}

juce::Image paintLimiterMeter (int width, int height, int scale)
{
    const float w = (float) width / (float) scale;
    const float h = (float) height / (float) scale;
    // At scale 2 an odd pixel width gives a half unit: 101 becomes 50.5. Rounding up to 51 keeps
    // room for that last half, while the drawing itself still uses 50.5.
    Canvas canvas ((int) std::ceil (w), (int) h, scale);
    auto& g = canvas.g();
    juce::ColourGradient heat (juce::Colour (0xffffc22e).withAlpha (0.6f), 0.0f, 0.0f,
                               juce::Colour (0xffff4326).withAlpha (0.7f), w, 0.0f, false);
    g.setGradientFill (heat);
    g.fillRoundedRectangle (1.5f, 1.5f, w - 3.0f, h - 3.0f, 1.5f);
    for (float x = 5.0f; x < w - 2.0f; x += 4.0f)
    {
        g.setColour (juce::Colours::black.withAlpha (0.25f));
        g.fillRect (x, 2.0f, 1.0f, h - 4.0f);
    }
    return canvas.image();
}

// Steps count from 0 and are lettered from 1. A 19 x 20 cell holds a pad of 16 x 17, so
// neighbouring pads stand 3 units apart. The lit and unlit forms share one geometry, so a lit
// picture covers the unlit pad beneath it exactly.
void drawStepPad (juce::Graphics& g, int step, juce::Rectangle<float> cell, bool lit)
{
    const auto pad = cell.reduced (1.5f, 1.5f);
    g.setColour (juce::Colour (0xff050607));
    g.fillRoundedRectangle (pad, 2.0f);
    // True for steps 0, 4, 8 and so on, lettered 1, 5, 9. It only changes the unlit colours.
    const bool downbeat = step % 4 == 0;
    if (lit)
    {
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff2a6f8f), 0.0f, pad.getY(),
                                                 juce::Colour (0xff184a62), 0.0f, pad.getBottom(), false));
        g.fillRoundedRectangle (pad.reduced (0.75f), 1.5f);
        g.setColour (ledOn);
        g.fillRect (pad.getX() + 2.0f, pad.getY() + 1.5f, pad.getWidth() - 4.0f, 2.0f);
    }
    else
    {
        g.setColour (juce::Colour (downbeat ? 0xff262b31 : 0xff1d2126));
        g.fillRoundedRectangle (pad.reduced (0.75f), 1.5f);
        g.setColour (juce::Colour (0xff123240));
        g.fillRect (pad.getX() + 2.0f, pad.getY() + 1.5f, pad.getWidth() - 4.0f, 2.0f);
    }
    // The lamp ends 3.5 units below the pad's top, so trimming 4 keeps the number clear of it.
    drawText (g, juce::String (step + 1), pad.withTrimmedTop (4.0f), Face::Label, 8.0f,
              lit ? juce::Colours::white : juce::Colour (downbeat ? 0xff8a96a2 : 0xff5f6a75),
              juce::Justification::centred, 0.0f);
}

juce::Image paintStepFooter()
{
    // 32 cells of 19 make 608; the last column of the 609 holds no pad.
    Canvas canvas (609, 20, 1);
    for (int step = 0; step < 32; ++step)
        drawStepPad (canvas.g(), step, { 19.0f * (float) step, 0.0f, 19.0f, 20.0f }, true);
    return canvas.image();
}

juce::Image paintFont (juce::Colour colour, int scale)
{
    // Each cell is the five glyph columns plus one empty column that separates the letters, so
    // glyph n starts at n * 6 * scale. At scale 1 the sheet is 570 x 10 pixels.
    const int cellWidth = 6 * scale;
    juce::Image image (juce::Image::ARGB, glyphCount * cellWidth, glyphRows * scale, true, juce::SoftwareImageType());
    auto lit = [] (int glyph, int col, int row)
    {
        // Positions outside the grid count as dark, so the neighbour tests below can ask past an
        // edge without reading beyond a glyph's row.
        if (col < 0 || col >= glyphColumns || row < 0 || row >= glyphRows)
            return false;
        return glyphRow (glyph, row)[col] == '#';
    };
    for (int glyph = 0; glyph < glyphCount; ++glyph)
    {
        const int x0 = glyph * cellWidth;
        for (int row = 0; row < glyphRows; ++row)
            for (int col = 0; col < glyphColumns; ++col)
            {
                if (lit (glyph, col, row))
                {
                    for (int dy = 0; dy < scale; ++dy)
                        for (int dx = 0; dx < scale; ++dx)
                            image.setPixelAt (x0 + col * scale + dx, row * scale + dy, colour);
                    continue;
                }
                if (scale == 1)
                    continue;
                // At double size a diagonal step gets its inner corners filled
                // half-way, so slanted strokes read as lines, not stairs.
                const bool up = lit (glyph, col, row - 1), down = lit (glyph, col, row + 1);
                const bool left = lit (glyph, col - 1, row), right = lit (glyph, col + 1, row);
                // From here on the offsets are written for scale 2: each glyph pixel is a block of
                // 2 x 2 starting at (px, py).
                const int px = x0 + col * 2, py = row * 2;
                const auto half = colour.withAlpha ((juce::uint8) 128);
                // A corner is filled only where two strokes meet diagonally; if the pixel between
                // them is lit, it is a solid right angle and stays sharp. With (2, 3) and (1, 4)
                // lit as part of a slash, dark pixel (2, 4) gets its upper left quarter and dark
                // pixel (1, 3) its lower right quarter, as long as both are dark.
                if (up && left && ! lit (glyph, col - 1, row - 1))
                    image.setPixelAt (px, py, half);
                if (up && right && ! lit (glyph, col + 1, row - 1))
                    image.setPixelAt (px + 1, py, half);
                if (down && left && ! lit (glyph, col - 1, row + 1))
                    image.setPixelAt (px, py + 1, half);
                if (down && right && ! lit (glyph, col + 1, row + 1))
                    image.setPixelAt (px + 1, py + 1, half);
            }
    }
    return image;
}

} // namespace skingen
