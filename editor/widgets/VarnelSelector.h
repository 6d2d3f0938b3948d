#pragma once

#include "widgets/InvisibleButton.h"
#include "widgets/VarnelDropdown.h"
#include "widgets/WidgetListeners.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The browser of a long list (banks, programs, arpeggio presets): a drop-down
// list whose entries keep their case, with two click areas in front of it
// that step one entry back or forward without wrapping. The background
// picture draws the arrows.
class VarnelSelector : public juce::Component,
                       public VarnelDropdown::Listener,
                       public juce::Button::Listener
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;

        // After the selection changed by arrow, popup menu, Shift-click or wheel.
        virtual void selectorChanged (VarnelSelector* selector) = 0;
    };

    // Width of each arrow's click area.
    static constexpr int arrowWidth = 13;

    VarnelSelector (const juce::String& name, bool hiRes);
    ~VarnelSelector() override;

    // The list's face text.
    juce::String getText() const;

    // Appends an entry, as typed, to the list and its stepping order.
    void addItem (const juce::String& text);

    // Renames an entry; the selected one shows its new name on the face at
    // once. An index outside the list does nothing.
    void setItemText (int index, const juce::String& text);

    // Empties the list and its selection; the face keeps its text until the
    // next selection.
    void clearItems();

    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    //==========================================================================
    VarnelDropdown dropdown;  // the list; its selection is the selector's
    InvisibleButton previousButton;
    InvisibleButton nextButton;
    WidgetListeners<Listener> listeners;

    //==========================================================================
    void resized() override;
    void dropdownChanged (VarnelDropdown* changed) override;
    void buttonClicked (juce::Button* button) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VarnelSelector)
};
