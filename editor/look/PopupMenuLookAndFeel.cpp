/*
 * Paints popup menus as a flat dark background with a thin frame, and each row from back to front:
 * highlight, icon or tick, text, shortcut, sub-menu arrow. A separator row ends after its two
 * lines. Row measures derive from the row height, and the fonts start from getPopupMenuFont, so
 * changing that font also changes the limits at which text shrinks.
 */
#include "look/PopupMenuLookAndFeel.h"

PopupMenuLookAndFeel::PopupMenuLookAndFeel()
{
    setColour (juce::PopupMenu::highlightedTextColourId, juce::Colours::white);
}

juce::Font PopupMenuLookAndFeel::getPopupMenuFont()
{
    return juce::Font (13.0f, juce::Font::bold);
}

void PopupMenuLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    g.fillAll (juce::Colour (32, 32, 32));
    g.setColour (juce::Colour (65, 65, 65));
    g.drawRect (0, 0, width, height, 1);
}

void PopupMenuLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area,
                                              bool isSeparator, bool isActive, bool isHighlighted, bool isTicked,
                                              bool hasSubMenu, const juce::String& text,
                                              const juce::String& shortcutKeyText, const juce::Drawable* icon,
                                              const juce::Colour* textColour)
{
    // The origin is moved to the row's corner, so everything below uses coordinates from 0. The
    // saved state undoes this, with the colour and font, on every way out.
    const juce::Graphics::ScopedSaveState saved (g);
    g.setOrigin (area.getPosition());
    const int w = area.getWidth();
    const int h = area.getHeight();
    const float middle = (float) h * 0.5f;

    if (isSeparator)
    {
        g.setColour (juce::Colour (0x33000000));
        g.drawLine (5.5f, middle, (float) w - 5.5f, middle);
        g.setColour (juce::Colour (0x66ffffff));
        g.drawLine (5.5f, middle + 1.0f, (float) w - 5.5f, middle + 1.0f);
        return;
    }

    auto colour = textColour != nullptr ? *textColour : juce::Colour (235, 235, 235);

    if (isHighlighted)
    {
        g.setGradientFill (juce::ColourGradient (juce::Colour (121, 166, 230), 0.0f, 2.0f,
                                                 juce::Colour (71, 107, 210), 0.0f, (float) h - 2.0f, false));
        g.fillRect (2, 2, w - 4, h - 3);

        g.setColour (juce::Colour (73, 137, 220));
        g.fillRect (1, 1, w - 2, 1);
        g.fillRect (1, 2, 1, h - 3);
        g.fillRect (w - 2, 2, 1, h - 3);

        // Highlighting overrides the item's own text colour.
        colour = findColour (juce::PopupMenu::highlightedTextColourId);
    }

    g.setColour (colour);
    // This must follow setColour, which would replace the opacity. It fades text, tick and arrow,
    // while the icon gets its own 0.3.
    if (! isActive)
        g.setOpacity (0.3f);

    auto font = getPopupMenuFont();
    // A row 13 pixels high limits the font to 10, while rows of 17 or more keep the full 13.
    const float maxFontHeight = (float) h / 1.3f;
    if (font.getHeight() > maxFontHeight)
        font.setHeight (maxFontHeight);
    g.setFont (font);

    // The left column for icon or tick grows with the row: 20 pixels high gives 25. An icon takes
    // precedence over a tick.
    const int border = (h * 5) / 4;

    if (icon != nullptr)
    {
        icon->drawWithin (g, juce::Rectangle<float> (2.0f, 1.0f, (float) (border - 4), (float) (h - 2)),
                          juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize,
                          isActive ? 1.0f : 0.3f);
    }
    else if (isTicked)
    {
        const auto tick = getTickShape (1.0f);
        const float ascent = font.getAscent();
        const juce::Rectangle<float> box (2.0f, middle - ascent * 0.5f, (float) (border - 4), ascent);
        g.fillPath (tick, tick.getTransformToScaleToFit (box, true));
    }

    g.drawFittedText (text, border, 0, w - border - 4, h, juce::Justification::centredLeft, 1, 0.7f);

    if (shortcutKeyText.isNotEmpty())
    {
        auto shortcutFont = font;
        shortcutFont.setHeight (font.getHeight() * 0.75f);
        shortcutFont.setHorizontalScale (0.95f);
        g.setFont (shortcutFont);
        g.drawText (shortcutKeyText, border, 0, w - border - 8, h, juce::Justification::centredRight, true);
    }

    if (hasSubMenu)
    {
        const float x = (float) w - (float) h * 0.6f;
        // The arrow is measured from the unshrunk font, so it keeps its size in low rows.
        const float size = 0.6f * getPopupMenuFont().getAscent();
        juce::Path arrow;
        arrow.addTriangle (x, middle - size * 0.5f, x, middle + size * 0.5f, x + size * 0.6f, middle);
        g.fillPath (arrow);
    }
}
