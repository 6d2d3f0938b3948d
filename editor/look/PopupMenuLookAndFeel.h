#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The dark look of every popup menu of the editor: the drop-down lists and the
// program and arpeggio menus install it on their menus and sub-menus. JUCE's
// PopupMenu does all layout, scrolling and mouse handling.
class PopupMenuLookAndFeel : public juce::LookAndFeel_V4
{
public:
    PopupMenuLookAndFeel();

    void drawPopupMenuBackground (juce::Graphics& g, int width, int height) override;

    void drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area,
                            bool isSeparator, bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                            const juce::String& text, const juce::String& shortcutKeyText,
                            const juce::Drawable* icon, const juce::Colour* textColour) override;

    juce::Font getPopupMenuFont() override;
};
