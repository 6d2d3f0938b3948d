#include "widgets/VarnelToggleButton.h"

VarnelToggleButton::VarnelToggleButton (const juce::String& name, const juce::Image& onPicture,
                                        const juce::Image& selectionPicture, const juce::String& tooltip,
                                        bool doubleSize)
    : juce::Button (name), onImage (onPicture), selectionImage (selectionPicture), hiRes (doubleSize)
{
    setClickingTogglesState (true);
    setTriggeredOnMouseDown (true);
    setTooltip (tooltip);
}

VarnelToggleButton::~VarnelToggleButton() = default;

void VarnelToggleButton::addSelectedListener (SelectedListener* listener)
{
    selectedListeners.add (listener);
}

void VarnelToggleButton::removeSelectedListener (SelectedListener* listener)
{
    selectedListeners.remove (listener);
}

void VarnelToggleButton::mouseDown (const juce::MouseEvent& event)
{
    // The right button opens the editor's context menu, which listens to
    // every widget: a button must not toggle under it. JUCE's Button would
    // react to any button.
    if (! event.mods.isLeftButtonDown())
        return;

    if (selectionImage.isNull() || selected || event.mods.isShiftDown())
    {
        juce::Button::mouseDown (event);
        return;
    }

    selected = true;
    repaint();
    selectedListeners.call (*this, [this] (SelectedListener& listener) { listener.buttonSelected (this); });
}

// Hover and pressed states look like the normal one.
void VarnelToggleButton::paintButton (juce::Graphics& g, bool, bool)
{
    const int width = getWidth();
    const int height = getHeight();

    if (getToggleState())
    {
        if (onImage.isValid())
            g.drawImage (onImage, 0, 0, width, height, 0, 0, onImage.getWidth(), onImage.getHeight());

        // A NaN level fails the test and draws no bar; anything above 1 is a
        // full bar, which also keeps the widths below in range.
        if (level > 0.0f && meterImage.isValid())
        {
            const float fraction = juce::jmin (level, 1.0f);
            const int sourceWidth = (int) ((float) meterImage.getWidth() * fraction);
            const int barWidth = (int) ((float) width * fraction);

            if (sourceWidth > 0 && barWidth > 0)
                g.drawImage (meterImage, 0, 0, barWidth, height, 0, 0, sourceWidth, meterImage.getHeight());
        }
    }

    if (selected && selectionImage.isValid())
        g.drawImage (selectionImage, 0, 0, width, height, 0, 0, selectionImage.getWidth(), selectionImage.getHeight());
}
