/*
 * Drives a selector made of a dropdown list and two arrow buttons through clicks, wheel steps,
 * menu results and direct calls. A user's choice changes the dropdown's selectedIndex and then
 * reaches the selector's listeners, while setSelectedIndex with true as its second argument
 * changes the index silently. The tests set their start with that silent call and watch the rest
 * through a counting listener. An index of -1 stands for no selection.
 */
#include "editor/widgets/support/WidgetTestSupport.h"
#include "widgets/VarnelSelector.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace widgettest;

namespace
{
struct SelectorCounter : VarnelSelector::Listener
{
    void selectorChanged (VarnelSelector* s) override
    {
        ++count;
        // The index is read before action runs, because action may delete s.
        last = s->dropdown.selectedIndex;
        if (action)
            action (*s);
    }
    int count = 0;
    // -2 means never called, as -1 is already a possible index.
    int last = -2;
    std::function<void (VarnelSelector&)> action;
};

std::unique_ptr<VarnelSelector> makeSelector (int itemCount)
{
    auto selector = std::make_unique<VarnelSelector> ("Program", false);
    // The texts count from 1 and the indexes from 0, so index 3 reads "004. Init". No entry is
    // selected yet.
    for (int i = 0; i < itemCount; ++i)
        selector->addItem (juce::String (i + 1).paddedLeft ('0', 3) + ". Init");
    selector->setBounds (0, 0, 150, 16);
    selector->setVisible (true);
    return selector;
}

// The arrows already step on the press, which the deletion test relies on, so the release here
// also shows that a full click steps only once.
void click (juce::Button& arrow, juce::ModifierKeys buttons = leftButton)
{
    press (arrow, { 5, 5 }, buttons);
    release (arrow, { 5, 5 }, { 5, 5 }, buttons);
}
} // namespace

TEST (VarnelSelector, LayoutPutsTheArrowsBeforeTheList)
{
    auto selector = makeSelector (0);
    EXPECT_EQ (selector->previousButton.getBounds(), juce::Rectangle<int> (0, 0, 13, 16));
    EXPECT_EQ (selector->nextButton.getBounds(), juce::Rectangle<int> (13, 0, 13, 16));
    EXPECT_EQ (selector->dropdown.getBounds(), juce::Rectangle<int> (26, 0, 124, 16));
    // JUCE paints children from index 0 upwards, so the arrows lie in front of the list.
    EXPECT_EQ (selector->getIndexOfChildComponent (&selector->dropdown), 0);
    EXPECT_EQ (selector->getIndexOfChildComponent (&selector->previousButton), 1);
    EXPECT_EQ (selector->getIndexOfChildComponent (&selector->nextButton), 2);
}

TEST (VarnelSelector, ArrowsStepWithoutWrapping)
{
    const struct
    {
        int items;
        int selected;      // -1: nothing selected
        bool next;
        // From -1, previous has to stay at -1; simply clamping -2 into the valid range would
        // select entry 0.
        int expected;
        int notifications;
    } cases[] = {
        { 3, 1, true, 2, 1 },
        { 3, 1, false, 0, 1 },
        { 3, 2, true, 2, 0 },    // last entry: next does nothing
        { 3, 0, false, 0, 0 },   // first entry: previous does nothing
        { 3, -1, true, 0, 1 },   // nothing selected: next selects the first
        { 3, -1, false, -1, 0 },
        { 0, -1, true, -1, 0 },
        { 1, 0, true, 0, 0 },
    };

    for (const auto& c : cases)
    {
        auto selector = makeSelector (c.items);
        if (c.selected >= 0)
            selector->dropdown.setSelectedIndex (c.selected, true);
        SelectorCounter counter;
        selector->addListener (&counter);

        click (c.next ? selector->nextButton : selector->previousButton);

        const auto label = juce::String (c.items) + " items from " + juce::String (c.selected)
                         + (c.next ? " next" : " previous");
        EXPECT_EQ (selector->dropdown.selectedIndex, c.expected) << label;
        EXPECT_EQ (counter.count, c.notifications) << label;
    }
}

TEST (VarnelSelector, ArrowsIgnoreTheRightAndMiddleButtons)
{
    auto selector = makeSelector (3);
    selector->dropdown.setSelectedIndex (1, true);
    SelectorCounter counter;
    selector->addListener (&counter);

    // The middle of three entries leaves both arrows room to step. A step up and a step down could
    // cancel out in the index, so the count is the stricter check.
    for (auto* arrow : { &selector->nextButton, &selector->previousButton })
    {
        click (*arrow, rightButton);
        click (*arrow, middleButton);
    }
    EXPECT_EQ (selector->dropdown.selectedIndex, 1);
    EXPECT_EQ (counter.count, 0);
}

TEST (VarnelSelector, EveryChangeOfTheListReachesItsListenersOnce)
{
    auto selector = makeSelector (5);
    selector->dropdown.setSelectedIndex (2, true);
    SelectorCounter counter;
    selector->addListener (&counter);

    wheel (selector->dropdown, -oneNotch());
    EXPECT_EQ (counter.count, 1);
    EXPECT_EQ (counter.last, 3);

    press (selector->dropdown.textButton, { 5, 5 }, with (leftButton, juce::ModifierKeys::shiftModifier));
    EXPECT_EQ (counter.count, 2);
    EXPECT_EQ (counter.last, 4);

    // Menu results count from 1, since a JUCE popup menu returns 0 when dismissed; result 1
    // therefore selects index 0.
    selector->dropdown.applyMenuResult (1);
    EXPECT_EQ (counter.count, 3);
    EXPECT_EQ (counter.last, 0);

    // The editor mirrors the processor without being called back.
    selector->dropdown.setSelectedIndex (3, true);
    EXPECT_EQ (counter.count, 3);
    EXPECT_EQ (selector->getText(), "004. Init");
}

TEST (VarnelSelector, ListenersLastFirstNullAndDuplicatesIgnored)
{
    std::vector<int> calls;
    SelectorCounter a, b;
    a.action = [&] (VarnelSelector&) { calls.push_back (1); };
    b.action = [&] (VarnelSelector&) { calls.push_back (2); };
    auto selector = makeSelector (3);
    selector->addListener (&a);
    selector->addListener (&b);
    selector->addListener (&a);
    selector->addListener (nullptr);

    click (selector->nextButton);
    // b was added after a and is called first. Had the second registration of a counted, the calls
    // would read 1, 2, 1.
    EXPECT_EQ (calls, (std::vector<int> { 2, 1 }));
}

TEST (VarnelSelector, ACallbackMayDeleteTheSelector)
{
    // The unique_ptr gives up ownership because the callback deletes the selector; the pointer
    // must not be used after the press.
    auto* selector = makeSelector (3).release();
    SelectorCounter first, second;
    selector->addListener (&first);
    selector->addListener (&second);
    second.action = [] (VarnelSelector& s) { delete &s; };

    // The arrow's own listener walk outlives the selector; no release follows
    // on a deleted arrow.
    press (selector->nextButton, { 5, 5 }, leftButton);
    // second is called first and deletes the selector, so the walk over the listeners has to end
    // there without reaching first.
    EXPECT_EQ (second.count, 1);
    EXPECT_EQ (first.count, 0);
}

TEST (VarnelSelector, EntriesKeepTheirCase)
{
    auto selector = makeSelector (0);
    selector->addItem ("001. Init");
    selector->addItem ("Factory.bank");
    EXPECT_EQ (selector->dropdown.items, juce::StringArray ("001. Init", "Factory.bank"));
    selector->dropdown.setSelectedIndex (1, true);
    EXPECT_EQ (selector->getText(), "Factory.bank");
}

TEST (VarnelSelector, RenamingTheSelectedEntryShowsAtOnce)
{
    auto selector = makeSelector (3);
    selector->dropdown.setSelectedIndex (1, true);

    // Renaming the selected entry must also update the displayed text, while renaming another one
    // changes the list alone.
    selector->setItemText (1, "002. Bass");
    EXPECT_EQ (selector->getText(), "002. Bass");

    selector->setItemText (2, "003. Lead");
    EXPECT_EQ (selector->getText(), "002. Bass");
    EXPECT_EQ (selector->dropdown.items[2], "003. Lead");

    // A name that looks like a wave member is shown as it is, in the same font.
    selector->setItemText (1, "BANK.MVK/KICK.WAV");
    EXPECT_EQ (selector->getText(), "BANK.MVK/KICK.WAV");
    EXPECT_FALSE (selector->dropdown.textButton.useAlternateFont);

    // The valid indexes are 0 to 2. The size is checked because juce::StringArray::set appends
    // when the index lies past the end.
    for (const int outside : { -1, 3, 1000 })
        selector->setItemText (outside, "nothing");
    EXPECT_EQ (selector->dropdown.items.size(), 3);
}

TEST (VarnelSelector, ClearedAndRefilledItStepsFromNothing)
{
    auto selector = makeSelector (3);
    selector->dropdown.setSelectedIndex (2, true);

    // The selection must be dropped with the entries: if index 2 survived, next would find no
    // entry to step to among the two new ones.
    selector->clearItems();
    EXPECT_EQ (selector->dropdown.selectedIndex, -1);
    EXPECT_TRUE (selector->dropdown.order.empty());
    EXPECT_EQ (selector->getText(), "003. Init");   // until the next selection

    for (const char* name : { "001. Pad", "002. Keys" })
        selector->addItem (name);
    // The order starts again from 0, with no position left over from the cleared entries.
    EXPECT_EQ (selector->dropdown.order, (std::vector<int> { 0, 1 }));

    SelectorCounter counter;
    selector->addListener (&counter);
    click (selector->nextButton);
    EXPECT_EQ (selector->dropdown.selectedIndex, 0);
    EXPECT_EQ (selector->getText(), "001. Pad");
    EXPECT_EQ (counter.count, 1);
}
