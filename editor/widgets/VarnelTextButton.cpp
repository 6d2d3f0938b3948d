#include "widgets/VarnelTextButton.h"

#include "skin/SkinImages.h"
#include "text/BitmapText.h"

VarnelTextButton::VarnelTextButton (const juce::String& buttonText, bool doubleSize)
    : LeftButtonOnly (buttonText),
      normalFont (skin::fetchSkinImage (skin::whiteFont, doubleSize)),
      alternateFont (skin::fetchSkinImage (skin::greenFont, doubleSize)),
      hiRes (doubleSize)
{
    setButtonText (buttonText);
}

// JUCE calls this just before it tells the listeners.
void VarnelTextButton::clicked (const juce::ModifierKeys& modifiers)
{
    lastClickModifiers = modifiers;
}

// Hover and pressed states look like the normal one.
void VarnelTextButton::paintButton (juce::Graphics& g, bool, bool)
{
    const auto label = getButtonText();
    const int k = hiRes ? 2 : 1;
    const int y = getHeight() / 2 - (normalFont.getHeight() / k) / 2;

    int x = bitmapGlyphAdvance;
    int maxChars = (getWidth() - inset - bitmapGlyphAdvance) / bitmapGlyphAdvance;

    // Half a cell more room for a text with a dash, so that a negative
    // number such as "-64" keeps its last digit.
    if (maxChars < label.length() && label.containsChar ('-'))
    {
        x = 3;
        maxChars = (getWidth() - inset - 3) / bitmapGlyphAdvance;
    }

    drawBitmapText (g, label, x, y, useAlternateFont ? alternateFont : normalFont, maxChars);
}
