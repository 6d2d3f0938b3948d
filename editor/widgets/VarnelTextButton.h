#pragma once

#include "widgets/MouseGesture.h"

#include <juce_gui_basics/juce_gui_basics.h>

// A button that shows its text in the bitmap font, starting one cell in from
// the left and cut at the last whole cell before the inset. The face of every
// drop-down list. It answers the left mouse button only: the right one opens
// the editor's context menus.
class VarnelTextButton : public LeftButtonOnly<juce::Button>
{
public:
    VarnelTextButton (const juce::String& buttonText, bool hiRes);

    juce::Image normalFont;      // the white font
    juce::Image alternateFont;   // the green font, unless the owner gives another
    int inset = 0;               // pixels kept free at the right edge
    juce::ModifierKeys lastClickModifiers;  // of the click the listeners are told about
    bool useAlternateFont = false;          // the owner repaints after changing it
    const bool hiRes;

protected:
    void clicked (const juce::ModifierKeys& modifiers) override;
    void paintButton (juce::Graphics& g, bool isHighlighted, bool isDown) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VarnelTextButton)
};
