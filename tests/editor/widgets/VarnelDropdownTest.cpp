/*
 * Drives a VarnelDropdown without showing it, from parsing its order text to telling its
 * listeners. Items and an optional order decide what stepping, the wheel and the menu can reach,
 * and those routes end in a change of selectedIndex, which also updates the face text and may
 * notify. Menus are built and inspected as data, and a choice is simulated by passing its id to
 * applyMenuResult(). The last tests let listeners delete the list or remove one another in the
 * middle of a notification, which the list has to survive.
 */
#include "editor/widgets/support/WidgetTestSupport.h"
#include "widgets/VarnelDropdown.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

using namespace widgettest;

namespace
{
// Counts notifications, so a test can tell a silent selection from an announced one, and a
// repeated selection of the same index from no selection at all.
struct ChangeCounter : VarnelDropdown::Listener
{
    void dropdownChanged (VarnelDropdown* d) override
    {
        ++count;
        seen.push_back (d->selectedIndex);
    }
    int count = 0;
    std::vector<int> seen;
};

// Builds a list with items "item 0", "item 1" and so on, which addItem() stores in upper case.
// With an empty order text the items make up the order themselves. A grouping of 0 colours no menu
// entry. The 80 by 16 bounds give the face an area in which the simulated presses land.
std::unique_ptr<VarnelDropdown> makeList (const juce::String& orderText, int itemCount, int grouping = 0,
                                          int groupingOffset = 0)
{
    auto list = std::make_unique<VarnelDropdown> ("List", orderText, grouping, groupingOffset, "tip", false);
    for (int i = 0; i < itemCount; ++i)
        list->addItem ("item " + juce::String (i));
    list->setBounds (0, 0, 80, 16);
    list->setVisible (true);
    return list;
}

// One entry of a menu as the tests compare it.
struct Entry
{
    int id;              // 0 for a separator or a sub-menu
    juce::String text;
    bool ticked;
    bool coloured;
    bool separator;
    int subMenuSize;     // -1 when the entry opens no sub-menu
};

// Flattens the top level of a menu into plain values. The iterator does not descend, so entries of
// a sub-menu are counted but not listed; pass the sub-menu itself to see them. The result holds
// copies and may outlive the menu, which lets callers pass a temporary.
std::vector<Entry> entriesOf (const juce::PopupMenu& menu)
{
    std::vector<Entry> entries;
    for (juce::PopupMenu::MenuItemIterator it (menu, false); it.next();)
    {
        const auto& item = it.getItem();
        int subSize = -1;
        if (item.subMenu != nullptr)
        {
            subSize = 0;
            for (juce::PopupMenu::MenuItemIterator sub (*item.subMenu, false); sub.next();)
                ++subSize;
        }
        // A menu item without a colour of its own has a transparent one, so any visible colour
        // counts as coloured.
        entries.push_back ({ item.itemID, item.text, item.isTicked, ! item.colour.isTransparent(),
                             item.isSeparator, subSize });
    }
    return entries;
}

// The position counts separators as well, matching the indices of entriesOf(). The pointer belongs
// to the menu, so the caller must keep the menu alive while using it. The result is null past the
// end or where the entry opens no sub-menu.
const juce::PopupMenu* subMenuAt (const juce::PopupMenu& menu, int position)
{
    int i = 0;
    for (juce::PopupMenu::MenuItemIterator it (menu, false); it.next(); ++i)
        if (i == position)
            return it.getItem().subMenu.get();
    return nullptr;
}
} // namespace

//==============================================================================
TEST (VarnelDropdown, ConstructedWithAFaceAndNothingSelected)
{
    VarnelDropdown list ("Waveform 1", "0 1", 12, 8, "Oscillator 1 waveform", true);
    list.setBounds (10, 20, 90, 16);

    EXPECT_EQ (list.getName(), "Waveform 1");
    EXPECT_EQ (list.getText(), "-");
    EXPECT_EQ (list.selectedIndex, -1);
    // The face fills the list in the list's own coordinates, so the position 10, 20 does not
    // appear here.
    EXPECT_EQ (list.textButton.getBounds(), juce::Rectangle<int> (0, 0, 90, 16));
    EXPECT_TRUE (list.textButton.isVisible());
    // The inset shortens the text the face can show: (90 - 14 - 6) / 6 gives 11 whole characters
    // at this width.
    EXPECT_EQ (list.textButton.inset, 14);
    // The face reacts to the press and not to the release, which the shift-click test below relies
    // on.
    EXPECT_TRUE (list.textButton.getTriggeredOnMouseDown());
    EXPECT_EQ (list.textButton.getTooltip(), "Oscillator 1 waveform");
    EXPECT_TRUE (list.textButton.hiRes);
    EXPECT_EQ (list.grouping, 12);
    EXPECT_EQ (list.groupingOffset, 8);
    EXPECT_TRUE (list.upperCase);
    EXPECT_TRUE (list.wheelEnabled);
    EXPECT_EQ (list.wheelAccumulator, 0);
    EXPECT_EQ (list.popupLookAndFeel.findColour (juce::PopupMenu::headerTextColourId), juce::Colours::white);
}

//==============================================================================
TEST (VarnelDropdownOrder, TokensBecomeEntries)
{
    constexpr int sep = VarnelDropdown::separatorEntry;
    // A blank ends a token, and an empty token reads as 0. So "5  " gives 5 from the first blank
    // and 0 from the second, with nothing left after it. The quoted run starts with a quote and
    // not a digit, so it reads as 0 although it contains 7 and 8.
    const struct
    {
        const char* text;
        std::vector<int> expected;
    } cases[] = {
        { "0 | 6 1 2", { 0, sep, 6, 1, 2 } },
        { "0 1 ", { 0, 1 } },                 // a trailing blank adds nothing
        { "3", { 3 } },
        { "0  1", { 0, 0, 1 } },              // an empty token between two blanks is item 0
        { "5  ", { 5, 0 } },                  // ... also before the trailing blank
        { " 4", { 0, 4 } },
        { "| 3 |", { sep, 3, sep } },
        { "12abc x", { 12, 0 } },             // leading integer, 0 without one
        { "\"7 8\" 2", { 0, 2 } },            // a quoted run is one token
        { "-1 +5", { -1, 5 } },
        { "99999999999 -99999999999", { INT_MAX, INT_MIN } },  // saturates, never overflows
    };

    for (const auto& c : cases)
        EXPECT_EQ (VarnelDropdown::parseOrder (c.text), c.expected) << "order \"" << c.text << "\"";

    // No text at all gives no entries, unlike an empty token between blanks, which stands for item
    // 0.
    EXPECT_TRUE (VarnelDropdown::parseOrder ({}).empty());
}

TEST (VarnelDropdownOrder, WithoutOrderTextEveryItemJoinsTheOrder)
{
    auto natural = makeList ({}, 3);
    EXPECT_FALSE (natural->useOrder);
    EXPECT_EQ (natural->order, (std::vector<int> { 0, 1, 2 }));

    // An order text is fixed at construction, and adding items does not extend it. Item 1 exists
    // here but is not in the order, so stepping and the menu do not reach it.
    auto ordered = makeList ("2 0", 3);
    EXPECT_TRUE (ordered->useOrder);
    EXPECT_EQ (ordered->order, (std::vector<int> { 2, 0 }));
}

//==============================================================================
TEST (VarnelDropdownItems, UpperCasedUnlessSwitchedOff)
{
    VarnelDropdown list ("List", {}, 0, 0, {}, false);
    list.addItem ("Saw");
    // The flag is applied when an item is added. "SAW" keeps its capitals after the switch, so the
    // flag has to be set before the items it should affect.
    list.upperCase = false;
    list.addItem ("Sine");
    EXPECT_EQ (list.items, juce::StringArray ("SAW", "Sine"));
}

TEST (VarnelDropdownSelection, FaceShowsItemOrWaveMemberInItsFont)
{
    auto list = makeList ({}, 0);
    list->addItem ("saw");
    // The items are given in lower and mixed case, yet count as wave members, because they are
    // stored in upper case before the name is matched. Either slash may separate bank and member.
    list->addItem ("bank.mvk/kick.wav");
    list->addItem ("Bank.mvk\\Snare.wav");
    ChangeCounter counter;
    list->addListener (&counter);

    EXPECT_EQ (list->getText(), "-");
    EXPECT_EQ (list->selectedIndex, -1);

    list->setSelectedIndex (1, true);
    EXPECT_EQ (list->getText(), "KICK");
    EXPECT_TRUE (list->textButton.useAlternateFont);

    list->setSelectedIndex (2, true);
    EXPECT_EQ (list->getText(), "SNARE");
    EXPECT_TRUE (list->textButton.useAlternateFont);

    list->setSelectedIndex (0, true);
    EXPECT_EQ (list->getText(), "SAW");
    // Selecting an ordinary item has to switch the font back, or the name would stay in the
    // alternate font of the wave member shown before.
    EXPECT_FALSE (list->textButton.useAlternateFont);
    EXPECT_EQ (counter.count, 0);

    // Outside the items: nothing changes, nobody is told.
    for (const int outside : { 3, -1, INT_MIN, INT_MAX })
    {
        // Notification is asked for here, so the unchanged count shows that the range check comes
        // before the listeners are told.
        list->setSelectedIndex (outside, false);
        EXPECT_EQ (list->selectedIndex, 0);
        EXPECT_EQ (list->getText(), "SAW");
    }
    EXPECT_EQ (counter.count, 0);

    // The same index again still tells the listeners.
    list->setSelectedIndex (0, false);
    list->setSelectedIndex (0, false);
    EXPECT_EQ (counter.count, 2);
}

TEST (VarnelDropdownSelection, WaveNames)
{
    // The bank is what stands before ".MVK" and a slash of either kind. The member ends at its
    // first dot, so "WARM.PAD.SF2" gives "WARM", and a member without a dot is kept whole.
    const struct
    {
        const char* item;
        bool isWave;
        const char* bank;
        const char* member;
    } cases[] = {
        { "BANK.MVK/KICK.WAV", true, "BANK", "KICK" },
        { "BANK.MVK\\KICK.WAV", true, "BANK", "KICK" },
        { "PADS.MVK/WARM.PAD.SF2", true, "PADS", "WARM" },
        { "PADS.MVK/NOEXT", true, "PADS", "NOEXT" },
        { "bank.mvk/kick.wav", false, "", "" },      // items are matched upper-cased
        { "SAW", false, "", "" },
        { "BANK.ZIP/KICK.WAV", false, "", "" },
    };

    for (const auto& c : cases)
    {
        const auto name = VarnelDropdown::waveName (c.item);
        // Stops at a mismatch, since the fields can be compared only when a name was found. Items
        // that are no waves have no bank or member to check.
        ASSERT_EQ (name.has_value(), c.isWave) << c.item;
        if (name)
        {
            EXPECT_EQ (name->bank, c.bank) << c.item;
            EXPECT_EQ (name->member, c.member) << c.item;
        }
    }
}

TEST (VarnelDropdownSelection, ClearItemsLeavesFaceUntilNextSelection)
{
    auto list = makeList ({}, 3);
    list->setSelectedIndex (2, true);
    list->clearItems();
    // After clearing, the face and the selection disagree on purpose: the index is -1 while the
    // old text remains. Code that needs the current selection must read selectedIndex, not the
    // text.
    EXPECT_EQ (list->selectedIndex, -1);
    EXPECT_TRUE (list->items.isEmpty());
    EXPECT_TRUE (list->order.empty());
    EXPECT_EQ (list->getText(), "ITEM 2");

    list->addItem ("new");
    // Numbering starts again at 0, so indices kept from before the clearing must not be reused.
    EXPECT_EQ (list->order, std::vector<int> { 0 });
    list->setSelectedIndex (0, true);
    EXPECT_EQ (list->getText(), "NEW");
}

//==============================================================================
TEST (VarnelDropdownStepping, Table)
{
    using D = VarnelDropdown::Direction;
    // Steps move through positions in the order, not through item numbers. From item 0 in "0 | 6 1
    // 2" the next entry is a separator, so the step lands on 6. Item 3 exists but has no position
    // there, so either direction starts at the first usable entry. In "5 0 9 1" with two items, 5
    // and 9 name nothing, and next from 0 passes 9 to reach 1.
    const struct
    {
        const char* order;
        int items;
        int selected;   // -1: nothing selected
        D direction;
        bool wrap;
        int expected;
        int notifications;
    } cases[] = {
        // An order with a separator.
        { "0 | 6 1 2", 7, 0, D::next, true, 6, 1 },
        { "0 | 6 1 2", 7, 2, D::next, true, 0, 1 },
        { "0 | 6 1 2", 7, 0, D::previous, true, 2, 1 },
        { "0 | 6 1 2", 7, 6, D::previous, false, 0, 1 },
        { "0 | 6 1 2", 7, 1, D::next, false, 2, 1 },
        { "0 | 6 1 2", 7, 2, D::next, false, 2, 0 },
        { "0 | 6 1 2", 7, 0, D::previous, false, 0, 0 },
        // A selection the order leaves out jumps to the order's first entry.
        { "0 | 6 1 2", 7, 3, D::next, false, 0, 1 },
        { "0 | 6 1 2", 7, 3, D::previous, true, 0, 1 },
        { "0 | 6 1 2", 7, -1, D::previous, false, 0, 1 },
        // Without an order: the items' own order.
        { "", 3, 0, D::next, false, 1, 1 },
        { "", 3, 1, D::previous, false, 0, 1 },
        { "", 3, 2, D::next, true, 0, 1 },
        { "", 3, 0, D::previous, true, 2, 1 },
        { "", 3, -1, D::next, false, 0, 1 },
        // A single item wraps onto itself and still notifies.
        { "", 1, 0, D::next, true, 0, 1 },
        // Nothing to select.
        { "", 0, -1, D::next, true, -1, 0 },
        // Entries naming no item are passed over like separators; nothing
        // selected never matches a separator.
        { "5 0 9 1", 2, 0, D::next, false, 1, 1 },
        { "5 0 9 1", 2, 1, D::next, true, 0, 1 },
        { "5 0 9 1", 2, -1, D::next, false, 0, 1 },
        { "| 1", 2, -1, D::next, false, 1, 1 },
        { "| 7", 2, -1, D::next, false, -1, 0 },
    };

    for (const auto& c : cases)
    {
        auto list = makeList (c.order, c.items);
        // The case -1 needs no call, as a new list has nothing selected, and setSelectedIndex()
        // would ignore -1 anyway.
        if (c.selected >= 0)
            list->setSelectedIndex (c.selected, true);
        ChangeCounter counter;
        list->addListener (&counter);

        list->step (c.direction, c.wrap);

        const auto label = juce::String ("order \"") + c.order + "\" from " + juce::String (c.selected)
                         + (c.direction == D::next ? " next" : " previous") + (c.wrap ? " wrapping" : "");
        EXPECT_EQ (list->selectedIndex, c.expected) << label;
        // The count separates a step that ends where it began, as with a single wrapping item,
        // from a step that was refused at the end of the list.
        EXPECT_EQ (counter.count, c.notifications) << label;
    }
}

TEST (VarnelDropdownStepping, ShiftClickOnTheFaceStepsWithWrapping)
{
    // Shift steps forward through the order and adding alt turns the direction round. Both wrap:
    // forward from 2, the last entry, gives 0, and backward from 0 gives 2. In the last row the
    // right-button flag is set along with the left press, and that alone is enough for the face to
    // ignore it.
    const struct
    {
        int selected;
        juce::ModifierKeys modifiers;
        int expected;
        int notifications;
    } cases[] = {
        { 0, with (leftButton, juce::ModifierKeys::shiftModifier), 6, 1 },
        { 2, with (leftButton, juce::ModifierKeys::shiftModifier), 0, 1 },
        { 0, with (leftButton, juce::ModifierKeys::shiftModifier | juce::ModifierKeys::altModifier), 2, 1 },
        // The right and middle buttons belong to the editor: the face ignores them.
        { 0, with (rightButton, juce::ModifierKeys::shiftModifier), 0, 0 },
        { 0, with (middleButton, juce::ModifierKeys::shiftModifier), 0, 0 },
        { 0, with (leftButton, juce::ModifierKeys::rightButtonModifier | juce::ModifierKeys::shiftModifier), 0, 0 },
    };

    for (const auto& c : cases)
    {
        auto list = makeList ("0 | 6 1 2", 7);
        list->setSelectedIndex (c.selected, true);
        ChangeCounter counter;
        list->addListener (&counter);

        press (list->textButton, { 10, 8 }, c.modifiers);
        // The step has already happened on the press. The release completes the gesture and must
        // not step again, which the count of 1 checks.
        release (list->textButton, { 10, 8 }, { 10, 8 }, c.modifiers);

        EXPECT_EQ (list->selectedIndex, c.expected) << c.modifiers.getRawFlags();
        EXPECT_EQ (counter.count, c.notifications) << c.modifiers.getRawFlags();
    }
}

//==============================================================================
TEST (VarnelDropdownWheel, OneNotchIsOneStep)
{
    EXPECT_EQ (VarnelDropdown::wheelUnits (oneNotch()), VarnelDropdown::wheelUnitsPerStep);
    EXPECT_EQ (VarnelDropdown::wheelUnits (-oneNotch()), -VarnelDropdown::wheelUnitsPerStep);
    // Half a notch is 60 units, so a whole step takes 120. Whole units let small movements add up
    // without rounding drift.
    EXPECT_EQ (VarnelDropdown::wheelUnits (0.5f * oneNotch()), 60);
    EXPECT_EQ (VarnelDropdown::wheelUnits (0.0f), 0);
    // Deltas no wheel sends change nothing and never convert out of range.
    EXPECT_EQ (VarnelDropdown::wheelUnits (std::numeric_limits<float>::quiet_NaN()), 0);
    // Infinity is treated like no movement, while a huge finite delta is cut to 100 steps, or
    // 12000 units. This also bounds the number of steps one wheel event can ask for.
    EXPECT_EQ (VarnelDropdown::wheelUnits (std::numeric_limits<float>::infinity()), 0);
    EXPECT_EQ (VarnelDropdown::wheelUnits (1.0e30f), 100 * VarnelDropdown::wheelUnitsPerStep);
}

TEST (VarnelDropdownWheel, DeltaSequencesBecomeSteps)
{
    // Units add up across events, and 120 of them make a step. For 0.6, -0.3, 0.7 the sum goes 72,
    // 36, 120, which is one step up with nothing left. Two times -0.75 gives -180: one step down,
    // and -60 stays. With 4.0 four steps are due, but only two entries lie above item 2; the other
    // two are used up without a notification, so the remainder is 0.
    const struct
    {
        std::vector<float> notches;
        int expected;       // from item 2 of 5
        int notifications;
        int remainder;      // wheel units left over
    } cases[] = {
        { { 1.0f }, 1, 1, 0 },               // up moves up the list
        { { -1.0f }, 3, 1, 0 },
        { { 0.5f }, 2, 0, 60 },              // less than a step waits ...
        { { 0.5f, 0.5f }, 1, 1, 0 },         // ... and counts towards the next
        { { 0.6f, -0.3f, 0.7f }, 1, 1, 0 },
        { { 1.5f }, 1, 1, 60 },
        { { -0.75f, -0.75f }, 3, 1, -60 },
        { { 4.0f }, 0, 2, 0 },               // stops at the top without wrapping
        { { -1.0f, 1.0f }, 2, 2, 0 },
        { { 0.9f, 0.05f, 0.05f }, 1, 1, 0 },
    };

    for (const auto& c : cases)
    {
        auto list = makeList ({}, 5);
        list->setSelectedIndex (2, true);
        ChangeCounter counter;
        list->addListener (&counter);

        juce::String label;
        for (const float n : c.notches)
        {
            // The notches arrive as separate wheel events, so whatever is left over between them
            // has to be kept in the list itself.
            wheel (*list, n * oneNotch());
            label << n << " ";
        }

        EXPECT_EQ (list->selectedIndex, c.expected) << label;
        EXPECT_EQ (counter.count, c.notifications) << label;
        EXPECT_EQ (list->wheelAccumulator, c.remainder) << label;
    }
}

TEST (VarnelDropdownWheel, OverTheFaceItStepsTheList)
{
    auto list = makeList ({}, 5);
    list->setSelectedIndex (2, true);
    // The face covers the whole list and receives the wheel first, so the movement has to be
    // passed on to the list. A negative delta moves down, from 2 to 3.
    wheel (list->textButton, -oneNotch());
    EXPECT_EQ (list->selectedIndex, 3);
}

TEST (VarnelDropdownWheel, SwitchedOffItDoesNothing)
{
    auto list = makeList ({}, 5);
    list->setSelectedIndex (2, true);
    list->wheelEnabled = false;
    wheel (*list, 3.0f * oneNotch());
    EXPECT_EQ (list->selectedIndex, 2);
    // The three notches are dropped and not saved up. Otherwise the list would jump as soon as the
    // wheel was switched on again.
    EXPECT_EQ (list->wheelAccumulator, 0);
}

//==============================================================================
TEST (VarnelDropdownMenu, OrderSeparatorsAndTick)
{
    auto list = makeList ("0 | 6 1 2", 7);
    list->setSelectedIndex (1, true);

    const auto entries = entriesOf (list->createMenu());
    // Asserted and not just expected, because the checks below index into the entries.
    ASSERT_EQ (entries.size(), 5u);
    EXPECT_EQ (entries[0].id, 1);
    EXPECT_EQ (entries[0].text, "ITEM 0");
    EXPECT_TRUE (entries[1].separator);
    // An id is the item's index plus one, which leaves 0 free for a dismissed menu. The order 6 1
    // 2 therefore gives 7, 2, 3, and the selected item 1 is ticked at id 2.
    const int ids[] = { 7, 2, 3 };
    const bool ticks[] = { false, true, false };
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ (entries[(size_t) i + 2].id, ids[i]);
        EXPECT_EQ (entries[(size_t) i + 2].ticked, ticks[i]);
        EXPECT_FALSE (entries[(size_t) i + 2].coloured);
    }
}

TEST (VarnelDropdownMenu, WaveMembersGroupIntoOneSubMenuPerBank)
{
    // The order is given before the items exist and is filled in by adding them. Its seven entries
    // shrink to five at the top level: two items, the separator and two sub-menus.
    auto list = makeList ("0 1 | 2 3 4 5", 0);
    for (const char* text : { "saw", "sine", "Bank.mvk/Kick.wav", "Bank.mvk\\Snare.wav", "Drums.mvk/Hat.wav",
                              "after" })
        list->addItem (text);
    list->setSelectedIndex (3, true);

    // The menu is kept in a variable because subMenuAt() returns pointers into it.
    const auto menu = list->createMenu();
    const auto entries = entriesOf (menu);
    ASSERT_EQ (entries.size(), 5u);
    EXPECT_EQ (entries[0].text, "SAW");
    EXPECT_EQ (entries[1].text, "SINE");
    EXPECT_TRUE (entries[2].separator);
    EXPECT_EQ (entries[3].text, "BANK");
    EXPECT_EQ (entries[3].subMenuSize, 2);
    EXPECT_EQ (entries[4].text, "DRUMS");
    EXPECT_EQ (entries[4].subMenuSize, 2);   // what follows a member lands in the last sub-menu

    const auto bank = entriesOf (*subMenuAt (menu, 3));
    EXPECT_EQ (bank[0].text, "KICK");
    // Entries in a sub-menu carry the same ids as they would at the top level, so
    // applyMenuResult() need not know where a choice was made. Item 2 has id 3 here.
    EXPECT_EQ (bank[0].id, 3);
    EXPECT_FALSE (bank[0].ticked);
    EXPECT_EQ (bank[1].text, "SNARE");
    EXPECT_EQ (bank[1].id, 4);
    EXPECT_TRUE (bank[1].ticked);

    const auto drums = entriesOf (*subMenuAt (menu, 4));
    EXPECT_EQ (drums[0].text, "HAT");
    EXPECT_EQ (drums[0].id, 5);
    EXPECT_EQ (drums[1].text, "AFTER");
    EXPECT_EQ (drums[1].id, 6);

    // Choosing the first member shows its name in the alternate font.
    list->applyMenuResult (3);
    EXPECT_EQ (list->getText(), "KICK");
    EXPECT_TRUE (list->textButton.useAlternateFont);
}

TEST (VarnelDropdownMenu, BanksThatReturnStartNewSubMenus)
{
    auto list = makeList ({}, 0);
    for (const char* text : { "A.MVK/ONE.WAV", "B.MVK/TWO.WAV", "A.MVK/THREE.WAV" })
        list->addItem (text);

    const auto entries = entriesOf (list->createMenu());
    // Members share a sub-menu only while they follow one another in the same bank. The list must
    // be ordered by bank to get a single sub-menu for it.
    ASSERT_EQ (entries.size(), 3u);
    EXPECT_EQ (entries[0].text, "A");
    EXPECT_EQ (entries[1].text, "B");
    EXPECT_EQ (entries[2].text, "A");
}

TEST (VarnelDropdownMenu, EveryGroupingthEntryIsColoured)
{
    // An entry is coloured when its count from 0 plus the offset divides by the grouping. With 12
    // and 8, the entry with id 5 has count 4, and 4 + 8 = 12; the next hits are counts 16 and 28.
    // With 3 and -4, count 1 gives -3, whose remainder is 0, so id 2 is the first. A grouping of 0
    // or less colours nothing, which also keeps 0 out of the division.
    const struct
    {
        const char* order;
        int items;
        int grouping;
        int offset;
        std::vector<int> colouredIds;
    } cases[] = {
        { "", 30, 12, 8, { 5, 17, 29 } },
        { "", 10, 3, 0, { 1, 4, 7, 10 } },
        { "", 10, 3, -4, { 2, 5, 8 } },         // C remainder: -3 % 3 == 0
        { "0 | 1 2", 3, 2, 0, { 1, 3 } },       // separators do not count
        { "", 5, 0, 0, {} },
        { "", 5, -2, 0, {} },
        { "", 3, 1, INT_MAX, { 1, 2, 3 } },     // the count never overflows
    };

    for (const auto& c : cases)
    {
        auto list = makeList (c.order, c.items, c.grouping, c.offset);
        std::vector<int> coloured;
        for (const auto& e : entriesOf (list->createMenu()))
        {
            if (e.coloured)
                coloured.push_back (e.id);
        }
        EXPECT_EQ (coloured, c.colouredIds) << "grouping " << c.grouping << " offset " << c.offset;
    }

    // With a grouping of 1 and no offset the first entry is sure to be coloured, so the exact
    // colour can be read from it.
    auto list = makeList ({}, 1, 1, 0);
    const auto menu = list->createMenu();
    juce::PopupMenu::MenuItemIterator it (menu, false);
    ASSERT_TRUE (it.next());
    EXPECT_EQ (it.getItem().colour, juce::Colour (131, 229, 254));
}

TEST (VarnelDropdownMenu, ResultSelectsAndNotifies)
{
    auto list = makeList ({}, 4);
    list->setSelectedIndex (1, true);
    ChangeCounter counter;
    list->addListener (&counter);

    list->applyMenuResult (0);        // dismissed
    list->applyMenuResult (100);      // the list shrank while the menu was open
    EXPECT_EQ (list->selectedIndex, 1);
    EXPECT_EQ (counter.count, 0);

    // The result is the id, so 4 selects index 3, the last of the four items. Unlike the two
    // results above, it changes the selection and tells the listener once.
    list->applyMenuResult (4);
    EXPECT_EQ (list->selectedIndex, 3);
    EXPECT_EQ (counter.count, 1);
}

//==============================================================================
namespace
{
// Writes its number into a log shared by several listeners, so the log shows who was called and in
// what order. The log is held by reference and must outlive the recorders.
struct Recorder : VarnelDropdown::Listener
{
    Recorder (std::vector<int>& log, int id) : calls (log), number (id) {}
    void dropdownChanged (VarnelDropdown* d) override
    {
        calls.push_back (number);
        // The number is logged first because the action may delete the dropdown. Nothing may use
        // the pointer after this call.
        if (action)
            action (*d);
    }
    std::vector<int>& calls;
    int number;
    std::function<void (VarnelDropdown&)> action;
};
} // namespace

TEST (VarnelDropdownListeners, LastRegisteredFirstNullAndDuplicatesIgnored)
{
    std::vector<int> calls;
    Recorder a (calls, 1), b (calls, 2), c (calls, 3);
    auto list = makeList ({}, 2);
    list->addListener (&a);
    list->addListener (nullptr);
    list->addListener (&b);
    // Adding a listener again leaves it in its old place. Had it moved behind b, the calls would
    // come as 3, 1, 2.
    list->addListener (&a);
    list->addListener (&c);
    EXPECT_EQ (list->listeners.size(), 3u);

    list->setSelectedIndex (1, false);
    EXPECT_EQ (calls, (std::vector<int> { 3, 2, 1 }));
}

TEST (VarnelDropdownListeners, ACallbackMayDeleteTheList)
{
    std::vector<int> calls;
    Recorder a (calls, 1), b (calls, 2), c (calls, 3);
    // Ownership is released because the callback deletes the list; a unique_ptr would delete it a
    // second time.
    auto* list = makeList ({}, 5).release();
    list->addListener (&a);
    list->addListener (&b);
    list->addListener (&c);
    b.action = [] (VarnelDropdown& d) { delete &d; };

    list->setSelectedIndex (1, false);
    // The deletion comes in the middle of the round. Listener 1 is not reached, since the walk has
    // to end without reading the deleted list's members.
    EXPECT_EQ (calls, (std::vector<int> { 3, 2 }));
}

TEST (VarnelDropdownListeners, ACallbackMayDeleteTheListWhileTheWheelSteps)
{
    std::vector<int> calls;
    Recorder a (calls, 1);
    auto* list = makeList ({}, 5).release();
    // Starting at the last item leaves room for all three upward steps, so running out of entries
    // cannot be what ends them.
    list->setSelectedIndex (4, true);
    list->addListener (&a);
    a.action = [] (VarnelDropdown& d) { delete &d; };

    wheel (*list, 3.0f * oneNotch());   // three steps asked for; the first deletes the list
    // One call shows that the wheel loop notices the deletion after the first step and neither
    // steps again nor writes the remainder back.
    EXPECT_EQ (calls, std::vector<int> { 1 });
}

TEST (VarnelDropdownListeners, RemovalsInsideACallbackTellEveryOtherListenerOnce)
{
    // Listeners are told from 4 down to 1. When 3 removes 3 and 4, the stored list shrinks below
    // the running position, yet 2 and 1 must still be told once. When 3 removes 1 and 2, they have
    // not had their turn and must not be called any more. Removing a listener that was already
    // told changes nothing in this round.
    const struct
    {
        int remover;                 // which listener removes
        std::vector<int> removed;    // whom it removes
        std::vector<int> expected;
    } cases[] = {
        { 4, { 4 }, { 4, 3, 2, 1 } },
        { 4, { 1 }, { 4, 3, 2 } },
        { 3, { 3, 4 }, { 4, 3, 2, 1 } },
        { 3, { 1, 2 }, { 4, 3 } },
        { 4, { 1, 2, 3, 4 }, { 4 } },
        { 2, { 1, 2, 3 }, { 4, 3, 2 } },
    };

    for (const auto& c : cases)
    {
        std::vector<int> calls;
        std::vector<std::unique_ptr<Recorder>> recorders;
        auto list = makeList ({}, 2);
        for (int i = 1; i <= 4; ++i)
        {
            // The list stores plain pointers. Holding the recorders through unique_ptr keeps their
            // addresses valid while the vector grows.
            recorders.push_back (std::make_unique<Recorder> (calls, i));
            list->addListener (recorders.back().get());
        }
        // Capturing by reference is sound because the action runs within this pass of the loop,
        // while the case and the recorders still exist. The numbers start at 1, hence the - 1 for
        // the index.
        recorders[(size_t) c.remover - 1]->action = [&] (VarnelDropdown& d) {
            for (const int r : c.removed)
                d.removeListener (recorders[(size_t) r - 1].get());
        };

        list->setSelectedIndex (1, false);
        EXPECT_EQ (calls, c.expected) << "listener " << c.remover << " removes";
    }
}
