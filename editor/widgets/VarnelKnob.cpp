/*
 * Turns a slider's value into filmstrip frames and lets only left-button gestures change it by
 * dragging. A press opens the gesture, drags and the release reach juce::Slider only while it is
 * open, and refreshValue() holds back for as long as it lasts, so program updates do not fight the
 * user's hand. paint() works out the frames afresh from the current value and monitor value, and
 * drawFrame() cuts them from the strips.
 */
#include "widgets/VarnelKnob.h"

#include "widgets/FilmstripFrame.h"
#include "skin/SkinImages.h"
#include "text/BitmapText.h"

VarnelKnob::VarnelKnob (const juce::String& name, bool isBipolar, bool wheelForm, const juce::String& tooltip,
                        bool doubleSize)
    : juce::Slider (name),
      sizeStrip (skin::fetchSkinImage (wheelForm ? skin::wheelStrip : skin::knobSizeStrip, doubleSize)),
      fontImage (skin::fetchSkinImage (skin::whiteFont, doubleSize)),
      bodyStrip (skin::fetchSkinImage (skin::knobBodyStrip, doubleSize)),
      pointerStrip (skin::fetchSkinImage (skin::knobPointerStrip, doubleSize)),
      isWheel (wheelForm),
      bipolar (isBipolar),
      hiRes (doubleSize)
{
    // The images are declared before isWheel, bipolar and hiRes, so the initialisers above read
    // the constructor's parameters; by now the members are set. A wheel leaves arcStrip null.
    if (! isWheel)
        arcStrip = skin::fetchSkinImage (bipolar ? skin::knobArcBipolarStrip : skin::knobArcUnipolarStrip, hiRes);

    setSliderStyle (juce::Slider::RotaryVerticalDrag);
    setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    setTooltip (tooltip);
}

VarnelKnob::~VarnelKnob() = default;

//==============================================================================
int VarnelKnob::valueFrame()
{
    return filmstripFrame (valueToProportionOfLength (getValue()));
}

int VarnelKnob::arcFrame()
{
    // A NaN monitor value is no value: the arc follows the knob.
    return monitorValue >= 0.0f ? filmstripFrame (monitorValue) : valueFrame();
}

// A bipolar range of -64..64 gives 32 + -32 = 0.
double VarnelKnob::resetValue() const
{
    return bipolar ? getMaximum() * 0.5 + getMinimum() * 0.5 : getMinimum();
}

bool VarnelKnob::refreshValue (double newValue)
{
    if (isHeld() || newValue == getValue())
        return false;

    setValue (newValue, juce::dontSendNotification);
    return true;
}

//==============================================================================
void VarnelKnob::mouseDown (const juce::MouseEvent& e)
{
    if (gesture.begin (e))
        juce::Slider::mouseDown (e);
}

void VarnelKnob::mouseDrag (const juce::MouseEvent& e)
{
    if (gesture.isHeld())
        juce::Slider::mouseDrag (e);
}

// The pitch wheel's listener sees 0 before this returns.
void VarnelKnob::mouseUp (const juce::MouseEvent& e)
{
    if (! gesture.end())
        return;

    // end() has already closed the gesture, so a listener called from here on finds isHeld()
    // false. The spring-back follows the base class's release, which ends its drag first.
    juce::Slider::mouseUp (e);

    if (springBack)
        setValue (0.0, juce::sendNotificationSync);
}

// Replaces the base class's double-click handling; listeners are told later, from the message
// loop.
void VarnelKnob::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (MouseGesture::isLeftClick (e))
        setValue (resetValue(), juce::sendNotificationAsync);
}

//==============================================================================
void VarnelKnob::drawFrame (juce::Graphics& g, const juce::Image& strip, int frame, int x, int width) const
{
    // Every strip is cut by sizeStrip's frame size, so the others must share its layout. In hiRes
    // a strip 12800 pixels high has 100-pixel frames, drawn 50 high.
    const int frameWidth = sizeStrip.getWidth();
    const int frameHeight = sizeStrip.getHeight() / filmstripFrames;

    const int k = hiRes ? 2 : 1;
    const int height = frameHeight / k;

    if (frameWidth <= 0 || frameHeight <= 0 || width <= 0 || height <= 0 || ! strip.isValid())
        return;

    g.drawImage (strip, x, 0, width, height, 0, frame * frameHeight, frameWidth, frameHeight);
}

void VarnelKnob::paint (juce::Graphics& g)
{
    const int frame = valueFrame();

    if (isWheel)
    {
        drawFrame (g, sizeStrip, frame, 0, getWidth());
        return;
    }

    const int k = hiRes ? 2 : 1;
    const int width = sizeStrip.getWidth() / k;
    drawFrame (g, bodyStrip, frame, knobLeft, width);
    drawFrame (g, arcStrip, arcFrame(), knobLeft, width);
    drawFrame (g, pointerStrip, frame, knobLeft, width);

    // Centred on the component, not on the picture, which starts at knobLeft.
    const int textWidth = valueText.length() * bitmapGlyphAdvance;
    drawBitmapText (g, valueText, getWidth() / 2 - textWidth / 2, valueTextTop, fontImage, 0);
}
