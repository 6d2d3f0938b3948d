#pragma once

#include "widgets/MouseGesture.h"

#include <juce_gui_basics/juce_gui_basics.h>

// A click area: a button that paints nothing in any state, for the arrows the
// background picture already shows. It answers the left mouse button only:
// the right one opens the editor's context menus.
class InvisibleButton : public LeftButtonOnly<juce::Button>
{
public:
    explicit InvisibleButton (const juce::String& name);

protected:
    void paintButton (juce::Graphics& g, bool isHighlighted, bool isDown) override;
};
