/*
 * Puts two arrow buttons beside a drop-down list and keeps no selection of its own. An arrow click
 * sets the list's selection, the list reports it through dropdownChanged, and that passes it on to
 * the selector's listeners, just as for a choice made in the list itself.
 */
#include "widgets/VarnelSelector.h"

VarnelSelector::VarnelSelector (const juce::String& name, bool hiRes)
    : juce::Component (name),
      dropdown ({}, {}, 0, 0, {}, hiRes),
      previousButton ({}),
      nextButton ({})
{
    // Has to be set before entries are added, since the list changes their case only in addItem.
    dropdown.upperCase = false;
    dropdown.addListener (this);

    for (auto* arrow : { &previousButton, &nextButton })
    {
        arrow->addListener (this);
        arrow->setTriggeredOnMouseDown (true);
    }

    addAndMakeVisible (dropdown);
    addAndMakeVisible (previousButton);
    addAndMakeVisible (nextButton);
}

VarnelSelector::~VarnelSelector()
{
    dropdown.removeListener (this);
    previousButton.removeListener (this);
    nextButton.removeListener (this);
}

juce::String VarnelSelector::getText() const
{
    return dropdown.getText();
}

void VarnelSelector::addItem (const juce::String& text)
{
    dropdown.addItem (text);
}

void VarnelSelector::setItemText (int index, const juce::String& text)
{
    if (index < 0 || index >= dropdown.items.size())
        return;

    // Replacing the text in place keeps the index and the stepping order, and setting the face
    // directly avoids the notification that setSelectedIndex could send.
    dropdown.items.set (index, text);

    if (index == dropdown.selectedIndex)
        dropdown.textButton.setButtonText (text);
}

void VarnelSelector::clearItems()
{
    dropdown.clearItems();
}

void VarnelSelector::addListener (Listener* listener)
{
    listeners.add (listener);
}

void VarnelSelector::removeListener (Listener* listener)
{
    listeners.remove (listener);
}

void VarnelSelector::resized()
{
    previousButton.setBounds (0, 0, arrowWidth, getHeight());
    nextButton.setBounds (arrowWidth, 0, arrowWidth, getHeight());
    dropdown.setBounds (2 * arrowWidth, 0, getWidth() - 2 * arrowWidth, getHeight());
}

// Every selection change of the list, whatever caused it, reaches the
// selector's listeners once.
void VarnelSelector::dropdownChanged (VarnelDropdown*)
{
    listeners.call (*this, [this] (Listener& l) { l.selectorChanged (this); });
}

// The arrows step by entry index and stop at either end.
void VarnelSelector::buttonClicked (juce::Button* button)
{
    const int selected = dropdown.selectedIndex;
    const int count = dropdown.items.size();

    // With nothing selected the index is -1: the back arrow does nothing and the forward arrow
    // selects entry 0, unless the list is empty and -1 < -1 fails.
    if (button == &previousButton && selected > 0)
        dropdown.setSelectedIndex (selected - 1, false);
    else if (button == &nextButton && selected < count - 1)
        dropdown.setSelectedIndex (selected + 1, false);
}
