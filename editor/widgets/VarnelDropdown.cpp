/*
 * A list widget that keeps its items apart from the sequence in which they are shown and stepped
 * through. That sequence, order, comes from an order text or grows with addItem, and the popup
 * menu and step both walk it, passing over entries that match no item. Clicks, menu results and
 * wheel turns end in setSelectedIndex, which updates the face and then calls the listeners. A
 * listener may destroy the widget, so code running after a selection has to check before it
 * touches members.
 */
#include "widgets/VarnelDropdown.h"

#include "SafeCallback.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace
{
// The leading integer of an order token, 0 when it has none. Digits beyond
// what an int holds saturate instead of overflowing.
int leadingInteger (const juce::String& token)
{
    auto p = token.getCharPointer();
    bool negative = false;

    if (*p == '-' || *p == '+')
    {
        negative = *p == '-';
        ++p;
    }

    std::int64_t value = 0;
    // The cap lies beyond both ends of int, so the final clamp still sees an out-of-range number,
    // yet value * 10 + 9 cannot overflow 64 bits. 99999999999 stops at 4294967296 and returns
    // 2147483647.
    constexpr std::int64_t limit = std::int64_t (1) << 32;

    for (; *p >= '0' && *p <= '9'; ++p)
        value = std::min (limit, value * 10 + (std::int64_t) (*p - '0'));

    if (negative)
        value = -value;

    return (int) juce::jlimit<std::int64_t> (std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), value);
}

// Rounds to the nearest integer, ties to even; x must be well inside the int range.
int roundHalfToEven (double x)
{
    const double below = std::floor (x);
    const double fraction = x - below;
    double rounded = below;

    // floor leaves a non-negative fraction for negative x too, so one test serves both signs: 2.5
    // gives 2, 3.5 gives 4, and -2.5 has the odd below -3 and gives -2.
    if (fraction > 0.5 || (fraction == 0.5 && std::fmod (below, 2.0) != 0.0))
        rounded = below + 1.0;

    return (int) rounded;
}

const juce::Colour groupColour (131, 229, 254);
} // namespace

VarnelDropdown::VarnelDropdown (const juce::String& name, const juce::String& orderText, int groupingEvery,
                                int groupingStart, const juce::String& tooltip, bool hiRes)
    : juce::Component (name),
      textButton ("-", hiRes),
      order (parseOrder (orderText)),
      grouping (groupingEvery),
      groupingOffset (groupingStart),
      useOrder (orderText.isNotEmpty())
{
    popupLookAndFeel.setColour (juce::PopupMenu::headerTextColourId, juce::Colours::white);

    textButton.inset = 14;
    textButton.setTriggeredOnMouseDown (true);
    textButton.setTooltip (tooltip);
    textButton.addListener (this);
    addAndMakeVisible (textButton);
}

VarnelDropdown::~VarnelDropdown()
{
    textButton.removeListener (this);
}

//==============================================================================
std::vector<int> VarnelDropdown::parseOrder (const juce::String& orderText)
{
    // "2 0 | 1" gives 2, 0, separatorEntry, 1. A blank at the start closes an empty token, so " 1"
    // gives 0, 1.
    std::vector<int> entries;
    juce::String token;
    bool quoted = false;

    const auto finishToken = [&] {
        entries.push_back (token == "|" ? separatorEntry : leadingInteger (token));
        token.clear();
    };

    for (auto p = orderText.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;

        if (c == ' ' && ! quoted)
        {
            finishToken();
            continue;
        }

        // The quote characters stay in the token, so one that begins with a quote has no leading
        // digit and counts as item 0.
        if (c == '"')
            quoted = ! quoted;

        token += juce::String::charToString (c);
    }

    // The end of the text closes only a token that has begun, so a trailing
    // blank adds no entry.
    if (token.isNotEmpty())
        finishToken();

    return entries;
}

int VarnelDropdown::wheelUnits (float deltaY)
{
    // JUCE's vertical delta for one notch of a wheel mouse: on Windows 60/256
    // (half a WHEEL_DELTA of 120, over 256), on X11 50/256 per wheel button.
   #if JUCE_WINDOWS
    constexpr double notchDelta = 60.0 / 256.0;
   #else
    constexpr double notchDelta = 50.0 / 256.0;
   #endif
    // A burst larger than this is a device's fling, not a user's turn.
    constexpr double maxNotches = 100.0;

    if (! std::isfinite (deltaY))
        return 0;

    // The clamp also bounds the conversion to int: 100 notches are 12000 units, or 100 steps. Half
    // a notch gives 60 units, which mouseWheelMove keeps until more arrive.
    const double notches = juce::jlimit (-maxNotches, maxNotches, (double) deltaY / notchDelta);
    return roundHalfToEven (notches * wheelUnitsPerStep);
}

std::optional<VarnelDropdown::WaveName> VarnelDropdown::waveName (const juce::String& itemText)
{
    const auto path = itemText.replaceCharacter ('\\', '/');

    // The match is case-sensitive, and it guarantees that the search for a slash below succeeds.
    if (! path.contains (".MVK/"))
        return std::nullopt;

    const int slash = path.indexOfChar ('/');
    return WaveName { path.substring (0, slash).upToFirstOccurrenceOf (".", false, false),
                      path.substring (slash + 1).upToFirstOccurrenceOf (".", false, false) };
}

//==============================================================================
void VarnelDropdown::addItem (const juce::String& text)
{
    items.add (upperCase ? text.toUpperCase() : text);

    // With an order text, an item the text does not list can still be selected by index, but
    // neither the menu nor step reaches it.
    if (! useOrder)
        order.push_back (items.size() - 1);
}

void VarnelDropdown::clearItems()
{
    items.clear();

    // An order text outlives the items: its entries are skipped while no item has their index and
    // apply again once addItem refills the list.
    if (! useOrder)
        order.clear();

    selectedIndex = -1;
}

void VarnelDropdown::setSelectedIndex (int index, bool dontNotify)
{
    if (index < 0 || index >= items.size())
        return;

    // Index, face and font are settled before the listeners run, so a callback reading
    // selectedIndex or getText sees the new selection.
    selectedIndex = index;

    const auto wave = waveName (items[index]);
    textButton.setButtonText (wave ? wave->member : items[index]);

    const bool useWaveFont = wave.has_value();
    if (textButton.useAlternateFont != useWaveFont)
    {
        textButton.useAlternateFont = useWaveFont;
        textButton.repaint();
    }

    if (! dontNotify)
        notifyListeners();
}

juce::String VarnelDropdown::getText() const
{
    return textButton.getButtonText();
}

void VarnelDropdown::addListener (Listener* listener)
{
    listeners.add (listener);
}

void VarnelDropdown::removeListener (Listener* listener)
{
    listeners.remove (listener);
}

void VarnelDropdown::notifyListeners()
{
    listeners.call (*this, [this] (Listener& l) { l.dropdownChanged (this); });
}

//==============================================================================
bool VarnelDropdown::isItemEntry (int entry) const noexcept
{
    return entry >= 0 && entry < items.size();
}

std::optional<int> VarnelDropdown::firstItemEntry() const
{
    const auto found = std::find_if (order.begin(), order.end(), [this] (int e) { return isItemEntry (e); });
    return found != order.end() ? std::optional<int> (*found) : std::nullopt;
}

std::optional<int> VarnelDropdown::lastItemEntry() const
{
    const auto found = std::find_if (order.rbegin(), order.rend(), [this] (int e) { return isItemEntry (e); });
    return found != order.rend() ? std::optional<int> (*found) : std::nullopt;
}

// Finds the selection in order, then searches from there for the nearest entry that has an item.
// In the order 0, 1, separator, 2 a step forward from 1 gives 2; from 2 it gives 0 with wrap and
// changes nothing without. An index listed twice is found at its first position.
void VarnelDropdown::step (Direction direction, bool wrap)
{
    // Nothing selected must not match a separator entry.
    const auto here = selectedIndex >= 0 ? std::find (order.begin(), order.end(), selectedIndex) : order.end();

    if (here == order.end())
    {
        if (order.empty())
            setSelectedIndex (0, false);
        else if (const auto first = firstItemEntry())
            setSelectedIndex (*first, false);
        return;
    }

    std::optional<int> target;

    if (direction == Direction::next)
    {
        const auto found = std::find_if (here + 1, order.end(), [this] (int e) { return isItemEntry (e); });
        if (found != order.end())
            target = *found;
    }
    else
    {
        const auto before = std::make_reverse_iterator (here);
        const auto found = std::find_if (before, order.rend(), [this] (int e) { return isItemEntry (e); });
        if (found != order.rend())
            target = *found;
    }

    // The search began past the selection, so if that is the only item, wrapping finds it again
    // and the listeners are called for an unchanged index.
    if (! target && wrap)
        target = direction == Direction::next ? firstItemEntry() : lastItemEntry();

    if (target)
        setSelectedIndex (*target, false);
}

//==============================================================================
juce::PopupMenu VarnelDropdown::createMenu()
{
    juce::PopupMenu mainMenu;
    mainMenu.setLookAndFeel (&popupLookAndFeel);

    // Wave-bank members go into one sub-menu per bank, in the order they come;
    // whatever follows a member lands in the last sub-menu.
    std::optional<juce::PopupMenu> bankMenu;
    juce::String bankName;
    // Files the sub-menu under the current bankName, so it has to run before that name changes,
    // and once after the loop for the last bank.
    auto closeBankMenu = [&] {
        if (bankMenu)
            mainMenu.addSubMenu (bankName, *bankMenu);
    };

    std::int64_t groupCount = groupingOffset;

    for (const int entry : order)
    {
        auto& menu = bankMenu ? *bankMenu : mainMenu;

        if (entry == separatorEntry)
        {
            menu.addSeparator();
            continue;
        }

        if (! isItemEntry (entry))
            continue;

        auto text = items[entry].replaceCharacter ('\\', '/');

        if (const auto wave = waveName (text))
        {
            // Only consecutive members share a sub-menu: the banks A, A, B, A give three, the last
            // again named A.
            if (! bankMenu || wave->bank != bankName)
            {
                closeBankMenu();
                bankMenu.emplace();
                bankMenu->setLookAndFeel (&popupLookAndFeel);
                bankName = wave->bank;
            }

            text = wave->member;
        }

        auto& target = bankMenu ? *bankMenu : mainMenu;
        const bool ticked = entry == selectedIndex;
        bool coloured = false;

        // Separators and skipped entries do not advance the count, and it runs on across
        // sub-menus. With grouping 4 and offset 0 the first, fifth and ninth items are coloured;
        // with offset 1 the fourth and eighth.
        if (grouping > 0)
            coloured = groupCount++ % grouping == 0;

        if (coloured)
            target.addColouredItem (entry + 1, text, groupColour, true, ticked);
        else
            target.addItem (entry + 1, text, true, ticked);
    }

    closeBankMenu();
    return mainMenu;
}

void VarnelDropdown::applyMenuResult (int result)
{
    if (result != 0)
        setSelectedIndex (result - 1, false);
}

//==============================================================================
void VarnelDropdown::buttonClicked (juce::Button* button)
{
    if (button != &textButton)
        return;

    const auto modifiers = textButton.lastClickModifiers;

    // Alt matters only together with Shift; a plain Alt-click opens the menu.
    if (modifiers.isShiftDown())
    {
        step (modifiers.isAltDown() ? Direction::previous : Direction::next, true);
        return;
    }

    // The host may close the editor while the menu is open.
    createMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&textButton),
                                safeCallback (*this, [] (VarnelDropdown& self, int result) {
                                    self.applyMenuResult (result);
                                }));
}

void VarnelDropdown::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    if (! wheelEnabled)
        return;

    wheelAccumulator += wheelUnits (wheel.deltaY);

    // A listener may delete this list while it is being stepped.
    const juce::Component::SafePointer<VarnelDropdown> alive (this);

    // Turning the wheel up moves up the list.
    while (wheelAccumulator >= wheelUnitsPerStep)
    {
        // The units come off before the step, because after it the widget may no longer exist.
        // Three events of 50 units reach 150, make one step and leave 30 for later events.
        wheelAccumulator -= wheelUnitsPerStep;
        step (Direction::previous, false);
        if (alive == nullptr)
            return;
    }

    while (wheelAccumulator <= -wheelUnitsPerStep)
    {
        wheelAccumulator += wheelUnitsPerStep;
        step (Direction::next, false);
        if (alive == nullptr)
            return;
    }
}

void VarnelDropdown::resized()
{
    textButton.setBounds (getLocalBounds());
}
