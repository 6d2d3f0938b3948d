#pragma once

#include "widgets/VarnelTextButton.h"
#include "widgets/WidgetListeners.h"
#include "look/PopupMenuLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>
#include <vector>

// The choice widget for a parameter or attribute with a small set of values,
// and the list inside every selector. Its face shows the selected item in the
// bitmap font; a click opens a popup menu of the items in the list's own order,
// where every grouping-th entry may be coloured and wave-bank members are
// grouped into one sub-menu per bank; Shift-click steps through the items with
// wrapping (Shift+Alt backwards) and the wheel steps them without.
class VarnelDropdown : public juce::Component,
                       public juce::Button::Listener
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;

        // After the selection changed through the user or a notifying select.
        virtual void dropdownChanged (VarnelDropdown* dropdown) = 0;
    };

    // An `order` entry that stands for a separator.
    static constexpr int separatorEntry = -1;

    // The wheel movement, in wheel units, that makes one step.
    static constexpr int wheelUnitsPerStep = 120;

    // orderText lists item indices separated by blanks, "|" for a separator;
    // empty means the items' own order.
    VarnelDropdown (const juce::String& name, const juce::String& orderText, int grouping,
                    int groupingOffset, const juce::String& tooltip, bool hiRes);
    ~VarnelDropdown() override;

    // Appends an item, upper-cased when upperCase is set; without an order
    // text it also joins the stepping order. The selection is unchanged.
    void addItem (const juce::String& text);

    // Empties the items and the selection; a list in the items' own order
    // empties its order too. The face keeps its text until the next selection.
    void clearItems();

    // Selects an item and shows it on the face; an index outside the items
    // does nothing. Unless dontNotify, the listeners are told, even when the
    // index was already selected.
    void setSelectedIndex (int index, bool dontNotify);

    // The face's text.
    juce::String getText() const;

    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    enum class Direction { previous, next };

    // One step through `order` from the selection, skipping separators; what
    // Shift-click (with wrap) and the wheel (without) do.
    void step (Direction direction, bool wrap);

    // The popup menu as a click would open it now: item ids are item index + 1.
    juce::PopupMenu createMenu();

    // What the popup's callback does with its result: 0 (dismissed) nothing,
    // otherwise selects item result - 1 and notifies.
    void applyMenuResult (int result);

    // The stepping order an order text gives: blank-separated tokens, a run in
    // double quotes being one token; an empty token between two blanks counts
    // (as item 0), a trailing blank adds none; "|" is a separator, any other
    // token its leading integer (0 when it has none).
    static std::vector<int> parseOrder (const juce::String& orderText);

    // A wheel delta as JUCE reports it on this platform, in wheel units: one
    // notch of a wheel mouse is one step.
    static int wheelUnits (float deltaY);

    // A wave-bank member among the items ("BANK.MVK/KICK.WAV"): its bank and
    // member names without extensions ("BANK", "KICK").
    struct WaveName
    {
        juce::String bank;
        juce::String member;
    };
    static std::optional<WaveName> waveName (const juce::String& itemText);

    //==========================================================================
    int parameterIndex = -1;               // written by the layout reader
    int attributeIndex = -1;
    VarnelTextButton textButton;           // the face: "-" until an item is selected
    juce::StringArray items;
    int selectedIndex = -1;                // read by owners; set through setSelectedIndex
    WidgetListeners<Listener> listeners;
    PopupMenuLookAndFeel popupLookAndFeel; // the popup menu's and its sub-menus' look
    std::vector<int> order;                // item indices and separators, in menu and stepping order
    int grouping;                          // colour every grouping-th menu entry; 0 or less: none
    int groupingOffset;                    // where the grouping count starts
    bool useOrder;                         // order came from an order text
    bool upperCase = true;                 // items are upper-cased as they are added
    int wheelAccumulator = 0;              // wheel units not yet turned into steps
    bool wheelEnabled = true;

    //==========================================================================
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void resized() override;
    void buttonClicked (juce::Button* button) override;

private:
    bool isItemEntry (int entry) const noexcept;
    std::optional<int> firstItemEntry() const;
    std::optional<int> lastItemEntry() const;
    void notifyListeners();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VarnelDropdown)
};
