/*
 * Supplies the palettes, the drawing surface and the shared shapes from which skin images are
 * painted. A Canvas scales its graphics context, so the draw functions work in logical pixels at
 * any output scale. They build each shape by painting layers from back to front, which makes the
 * order of the fills part of the look. Text goes through font, which reads a typeface table shared
 * by the whole file, so loadTypefaces has to succeed before anything with a title or label is
 * drawn.
 */
#include "Art.h"

namespace skingen
{

const Theme& lightTheme()
{
    // Built once, on the first call, and shared by reference afterwards. The values are matched to
    // Theme's members by position, so a member added or moved there means changing both palettes
    // in step.
    static const Theme theme {
        false,
        juce::Colour (0xffc9cdd2), juce::Colour (0xffb9bec4),
        juce::Colour (0xffe1e4e7), juce::Colour (0xff9ea5ad), juce::Colour (0xfff4f6f8),
        juce::Colour (0xff262c33), juce::Colour (0xff1c9ad6), juce::Colour (0xff3b434b), juce::Colour (0xff6d7680),
        juce::Colour (0xffb7bdc4),
        juce::Colour (0xff1b1f24), juce::Colour (0xff0b0d0f), juce::Colour (0xfff7f9fb),
    };
    return theme;
}

const Theme& darkTheme()
{
    static const Theme theme {
        true,
        juce::Colour (0xff17191c), juce::Colour (0xff101214),
        juce::Colour (0xff22262b), juce::Colour (0xff31363d), juce::Colour (0xff2c3137),
        juce::Colour (0xffcfd7df), juce::Colour (0xff35bdf5), juce::Colour (0xffa3adb8), juce::Colour (0xff6f7983),
        juce::Colour (0xff343a41),
        juce::Colour (0xff0c0e10), juce::Colour (0xff050607), juce::Colour (0xff3a4047),
    };
    return theme;
}

// The image holds logical size times scale: 200 by 100 at scale 2 gives 400 by 200 pixels. An
// opaque canvas has no alpha channel, and either kind starts out cleared. The graphics context
// draws into picture, so picture has to be constructed first.
Canvas::Canvas (int logicalWidth, int logicalHeight, int scale, bool opaque)
    : picture (opaque ? juce::Image::RGB : juce::Image::ARGB, logicalWidth * scale, logicalHeight * scale, true,
               juce::SoftwareImageType()),
      graphics (std::make_unique<juce::Graphics> (picture)),
      pixelScale (scale)
{
    graphics->addTransform (juce::AffineTransform::scale ((float) scale));
    graphics->setImageResamplingQuality (juce::Graphics::highResamplingQuality);
}

namespace
{
// Indexed by the numeric value of Face; the entries are null until loadTypefaces fills them.
juce::Typeface::Ptr typefaces[3];

juce::Typeface::Ptr loadFace (const juce::File& file)
{
    juce::MemoryBlock data;
    // An unreadable file yields null, which loadTypefaces turns into its false result.
    if (! file.loadFileAsData (data))
        return nullptr;
    return juce::Typeface::createSystemTypefaceFor (data.getData(), data.getSize());
}
} // namespace

bool loadTypefaces (const juce::File& folder)
{
    // The slot order has to follow the values of Face. The last two slots read the same file, and
    // the result tests the first two.
    typefaces[0] = loadFace (folder.getChildFile ("DejaVuSansCondensed-Bold.ttf"));
    typefaces[1] = loadFace (folder.getChildFile ("DejaVuSans-Bold.ttf"));
    typefaces[2] = loadFace (folder.getChildFile ("DejaVuSans-Bold.ttf"));
    return typefaces[0] != nullptr && typefaces[1] != nullptr;
}

juce::Font font (Face face, float height)
{
    // The cast is not range-checked, so Face may only have values that index the three slots.
    juce::Font f (typefaces[(int) face]);
    return f.withHeight (height);
}

void drawText (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, Face face,
               float height, juce::Colour colour, juce::Justification justification, float tracking)
{
    auto f = font (face, height);
    // Tracking is a proportion of the font height, not a pixel count: 0.12 at height 9.5 adds
    // about 1.1 pixels per character.
    f.setExtraKerningFactor (tracking);
    g.setFont (f);
    g.setColour (colour);
    g.drawText (text, area, justification, false);
}

juce::Rectangle<float> toFloat (const skin::Rect& r)
{
    return { (float) r.x, (float) r.y, (float) r.width, (float) r.height };
}

void drawSection (juce::Graphics& g, const Theme& theme, juce::Rectangle<float> box, const juce::String& title)
{
    // A soft drop shadow, the face, a one-pixel border with a lit top edge.
    g.setColour (juce::Colours::black.withAlpha (theme.dark ? 0.35f : 0.12f));
    // Painted first and one pixel lower, so that only a rim below the box stays visible once the
    // face covers it.
    g.fillRoundedRectangle (box.translated (0.0f, 1.0f), 4.0f);
    g.setGradientFill (juce::ColourGradient (theme.sectionFill.brighter (theme.dark ? 0.06f : 0.03f), 0.0f, box.getY(),
                                             theme.sectionFill.darker (theme.dark ? 0.08f : 0.03f), 0.0f, box.getBottom(), false));
    g.fillRoundedRectangle (box, 4.0f);
    g.setColour (theme.sectionBorder);
    // The half-pixel inset centres the one-pixel stroke on pixel centres, which keeps the border
    // sharp when the box lies on whole coordinates.
    g.drawRoundedRectangle (box.reduced (0.5f), 4.0f, 1.0f);
    g.setColour (theme.sectionHighlight.withAlpha (0.7f));
    // Starts and ends 4 pixels in, the corner radius, so the line stays on the straight part of
    // the top edge.
    g.fillRect (box.getX() + 4.0f, box.getY() + 1.0f, box.getWidth() - 8.0f, 1.0f);

    if (title.isEmpty())
        return;
    const auto header = juce::Rectangle<float> (box.getX() + 8.0f, box.getY() + 3.0f, box.getWidth() - 16.0f, 13.0f);
    drawText (g, title, header, Face::Header, 9.5f, theme.headerText, juce::Justification::centredLeft, 0.12f);
    // An accent stroke after the title, then a hairline to the end of the box.
    auto f = font (Face::Header, 9.5f);
    // Height and tracking have to match the drawText call above, or the measured width no longer
    // tells where the title ends.
    f.setExtraKerningFactor (0.12f);
    const float titleWidth = f.getStringWidthFloat (title);
    const float lineY = header.getCentreY();
    const float startX = header.getX() + titleWidth + 6.0f;
    // A title that leaves too little room gets neither line. For a box at x 0, 200 wide, with a
    // 60-pixel title, startX is 74 and the header ends at 192: the accent covers 74 to 84 and the
    // hairline 87 to 192.
    if (startX + 12.0f < header.getRight())
    {
        g.setColour (theme.accent);
        g.fillRect (startX, lineY - 1.0f, 10.0f, 2.0f);
        g.setColour (theme.divider);
        g.fillRect (startX + 13.0f, lineY - 0.5f, header.getRight() - startX - 13.0f, 1.0f);
    }
}

void drawDisplayBox (juce::Graphics& g, const Theme& theme, juce::Rectangle<float> box)
{
    // A recessed window: lit edge below, dark rim, a faint inner top shadow.
    g.setColour (theme.displayBevel.withAlpha (theme.dark ? 0.55f : 0.9f));
    // This layer and the rim reach a pixel or more outside the box, so the caller has to leave
    // room around it. The half-pixel shift lets the bevel show below the rim painted over it.
    g.fillRoundedRectangle (box.expanded (1.0f).translated (0.0f, 0.5f), 2.5f);
    g.setColour (theme.displayBorder);
    // Filled whole rather than stroked; the face painted next leaves one pixel of it showing all
    // round.
    g.fillRoundedRectangle (box.expanded (1.0f), 2.5f);
    g.setGradientFill (juce::ColourGradient (theme.displayFill, 0.0f, box.getY(),
                                             theme.displayFill.brighter (0.12f), 0.0f, box.getBottom(), false));
    g.fillRoundedRectangle (box, 2.0f);
    g.setColour (juce::Colours::black.withAlpha (0.35f));
    g.fillRect (box.getX() + 1.0f, box.getY(), box.getWidth() - 2.0f, 1.0f);
}

void drawArrowHead (juce::Graphics& g, juce::Point<float> centre, float size, bool pointsRight, juce::Colour colour)
{
    juce::Path p;
    // These are half extents: size 10 gives a head 10 high and 9 wide, with centre at the middle
    // of its bounds.
    const float h = size * 0.5f;
    const float w = size * 0.45f;
    if (pointsRight)
        p.addTriangle (centre.x - w, centre.y - h, centre.x - w, centre.y + h, centre.x + w, centre.y);
    else
        p.addTriangle (centre.x + w, centre.y - h, centre.x + w, centre.y + h, centre.x - w, centre.y);
    g.setColour (colour);
    g.fillPath (p);
}

void drawDropArrow (juce::Graphics& g, juce::Rectangle<float> box, juce::Colour colour)
{
    // The right 14 pixels of a list are kept free of text for its arrow.
    const float cx = box.getRight() - 7.0f;
    const float cy = box.getCentreY() + 0.5f;
    g.setColour (juce::Colours::white.withAlpha (0.07f));
    // A faint separator at the left end of the arrow's strip. With the box's right edge at 100 it
    // starts at 86, and the arrow spans 90 to 96.
    g.fillRect (box.getRight() - 14.0f, box.getY() + 2.0f, 1.0f, box.getHeight() - 4.0f);
    juce::Path p;
    p.addTriangle (cx - 3.0f, cy - 1.75f, cx + 3.0f, cy - 1.75f, cx, cy + 1.75f);
    g.setColour (colour);
    g.fillPath (p);
}

void drawKey (juce::Graphics& g, juce::Rectangle<float> box, bool lit, const juce::String& text)
{
    // A hardware key: dark cap, hairline rim, lit top edge, and an indicator
    // that glows when the key is on. The same art serves both themes.
    const auto cap = box.reduced (0.5f);
    g.setColour (juce::Colour (0xff08090a));
    g.fillRoundedRectangle (cap, 2.5f);
    g.setGradientFill (juce::ColourGradient (juce::Colour (lit ? 0xff3f4852 : 0xff3a4048), 0.0f, cap.getY(),
                                             juce::Colour (lit ? 0xff262c33 : 0xff24282d), 0.0f, cap.getBottom(), false));
    g.fillRoundedRectangle (cap.reduced (1.0f), 1.75f);
    g.setColour (juce::Colours::white.withAlpha (0.14f));
    g.fillRect (cap.getX() + 2.0f, cap.getY() + 1.0f, cap.getWidth() - 4.0f, 1.0f);

    const bool hasText = text.isNotEmpty();
    // The indicator is a small square at the left beside text, a bar half the cap's width on a
    // wide blank key, and otherwise a 5-pixel dot. A blank 30 by 16 key has a 29 by 15 cap and
    // gets a 14.5-pixel bar; a 16 by 16 one gets the dot.
    juce::Rectangle<float> led;
    if (hasText)
        led = { cap.getX() + 4.0f, cap.getCentreY() - 1.5f, 3.0f, 3.0f };
    else if (cap.getWidth() >= cap.getHeight() + 8.0f)
        led = juce::Rectangle<float> (cap.getWidth() * 0.5f, 3.0f).withCentre (cap.getCentre());
    else
        led = juce::Rectangle<float> (5.0f, 5.0f).withCentre (cap.getCentre());

    if (lit)
    {
        // The glow is stacked from the widest, faintest layer inwards, so each smaller one
        // brightens the middle. It reaches 2 pixels beyond the indicator.
        g.setColour (ledOn.withAlpha (0.28f));
        g.fillRoundedRectangle (led.expanded (2.0f), 3.0f);
        g.setColour (ledOn.withAlpha (0.45f));
        g.fillRoundedRectangle (led.expanded (1.0f), 2.0f);
        g.setColour (ledOn);
        g.fillRoundedRectangle (led, 1.5f);
        g.setColour (juce::Colours::white.withAlpha (0.8f));
        g.fillRoundedRectangle (led.reduced (led.getWidth() * 0.3f, led.getHeight() * 0.3f), 1.0f);
    }
    else
    {
        g.setColour (juce::Colour (0xff101418));
        g.fillRoundedRectangle (led, 1.5f);
        g.setColour (juce::Colour (0xff1f3a47));
        g.fillRoundedRectangle (led.reduced (0.5f), 1.0f);
    }

    if (hasText)
    {
        // Beside text the indicator ends 7 pixels into the cap and its glow at 9, which is where
        // the text area begins.
        auto area = cap.withTrimmedLeft (9.0f).withTrimmedRight (2.0f);
        drawText (g, text, area, Face::Label, 8.0f, lit ? juce::Colour (0xffffffff) : juce::Colour (0xff98a3ae),
                  juce::Justification::centred, 0.06f);
    }
}

void drawValuePill (juce::Graphics& g, const Theme& theme, juce::Rectangle<float> box)
{
    g.setColour (theme.displayBevel.withAlpha (theme.dark ? 0.35f : 0.8f));
    // Shifted down half a pixel, so only a thin lit edge remains below the pill. Unlike in
    // drawDisplayBox, the sides and top stay within the box.
    g.fillRoundedRectangle (box.translated (0.0f, 0.5f), 2.5f);
    g.setColour (theme.dark ? juce::Colour (0xff0b0d0f) : juce::Colour (0xff23282e));
    g.fillRoundedRectangle (box, 2.5f);
}

} // namespace skingen
