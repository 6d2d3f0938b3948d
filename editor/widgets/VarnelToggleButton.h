#pragma once

#include "widgets/WidgetListeners.h"

#include <juce_gui_basics/juce_gui_basics.h>

// Every button of the panel's layout: it toggles at mouse-down and paints
// nothing but pictures. While on it shows its on-image; while off the
// background shows through, so a button without an on-image is a click area.
//
// A button with a selection image is one of a group of panel switches: a
// click on it while it is not the selected one only selects it (the owner
// then shows its panel and deselects the others); a click on the selected
// one, or a Shift-click, toggles it. A meter image, when given, is drawn over
// the on-image as a bar level wide.
class VarnelToggleButton : public juce::Button
{
public:
    struct SelectedListener
    {
        virtual ~SelectedListener() = default;
        // A click made the button the selected one of its group.
        virtual void buttonSelected (VarnelToggleButton* button) = 0;
    };

    VarnelToggleButton (const juce::String& name, const juce::Image& onImage,
                        const juce::Image& selectionImage, const juce::String& tooltip, bool hiRes);
    ~VarnelToggleButton() override;

    // Null and already registered listeners are ignored.
    void addSelectedListener (SelectedListener* listener);
    void removeSelectedListener (SelectedListener* listener);

    // The owner writes these and repaints after a change. The toggle state
    // itself is the Button's.
    int parameterIndex = -1;
    int attributeIndex = -1;
    juce::Image onImage;          // may be null: then the button draws nothing while on
    juce::Image selectionImage;   // may be null: then the button has no selection behaviour
    juce::Image meterImage;       // may be null
    float level = 0.0f;           // meter fraction, 0 to 1
    bool selected = false;
    const bool hiRes;             // the pictures are the double-size ones

    void mouseDown (const juce::MouseEvent& event) override;

protected:
    void paintButton (juce::Graphics& g, bool isHighlighted, bool isDown) override;

private:
    WidgetListeners<SelectedListener> selectedListeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VarnelToggleButton)
};
