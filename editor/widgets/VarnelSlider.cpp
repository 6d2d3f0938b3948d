/*
 * Draws a slider from skin pictures, with a bitmap-font label that lies outside the slider's own
 * bounds. juce::Slider works out the handle position and passes it to the nested look-and-feel,
 * which calls back into drawTrack() and drawHandle(). The label is normally painted by
 * LabelPainter, a sibling component that follow() keeps directly above the slider in the same
 * parent; paint() draws it only when that sibling is not showing. Since handle and label can reach
 * past the bounds, mouse events and label changes repaint an area of the parent. Slider and label
 * painter share labelText and the geometry functions, so follow() must run after anything that
 * moves or resizes the label.
 */
#include "widgets/VarnelSlider.h"

#include "skin/SkinImages.h"
#include "text/BitmapText.h"

#include <cmath>

namespace
{
// A handle position truncated to a whole pixel. JUCE's position is finite for
// any range with an extent; anything else draws at 0 rather than converting
// a NaN or an out-of-range float.
int truncatePixel (float position) noexcept
{
    // Well inside the range of int, so the cast is defined. It truncates towards zero: 7.9 becomes
    // 7 and -3.7 becomes -3.
    constexpr float limit = 1.0e6f;

    if (! std::isfinite (position))
        return 0;

    return (int) juce::jlimit (-limit, limit, position);
}
} // namespace

//==============================================================================
void VarnelSlider::SliderLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height,
                                                        float sliderPos, float minSliderPos, float maxSliderPos,
                                                        juce::Slider::SliderStyle style, juce::Slider& slider)
{
    auto* own = dynamic_cast<VarnelSlider*> (&slider);

    // Another kind of slider can inherit this look-and-feel; it has no handle geometry, so it gets
    // the stock drawing.
    if (own == nullptr)
    {
        juce::LookAndFeel_V4::drawLinearSlider (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos,
                                                style, slider);
        return;
    }

    // sliderPos is the handle's centre. With handleHeight 20 and handleY 0, a position of 60.7
    // puts the top at 50. A vertical slider draws no track here.
    if (own->isVertical())
    {
        own->drawHandle (g, -own->handleX,
                         truncatePixel (sliderPos - (float) (own->handleHeight / 2)) - own->handleY);
        return;
    }

    own->drawTrack (g, sliderPos);
    own->drawHandle (g, truncatePixel (sliderPos - (float) (own->handleWidth / 2)) - own->handleX, -own->handleY);
}

// JUCE shortens the travel by this radius at both ends. A horizontal slider 120 wide with
// handleWidth 20 gets positions 10 to 110, so with handleX 0 the handle's left edge runs from 0 to
// 100 and stays inside.
int VarnelSlider::SliderLookAndFeel::getSliderThumbRadius (juce::Slider& slider)
{
    if (auto* own = dynamic_cast<VarnelSlider*> (&slider))
        return own->handleWidth / 2;

    return juce::LookAndFeel_V4::getSliderThumbRadius (slider);
}

//==============================================================================
VarnelSlider::VarnelSlider (const juce::String& name, bool isBipolar, bool withLabel, const juce::String& tooltip,
                            bool vertical, bool doubleSize)
    : juce::Slider (name),
      handleImage (skin::fetchSkinImage (skin::sliderHandle, doubleSize)),
      trackImage (skin::fetchSkinImage (vertical ? skin::sliderTrackVertical : skin::sliderTrackHorizontal,
                                        doubleSize)),
      fontImage (skin::fetchSkinImage (skin::whiteFont, doubleSize)),
      bipolar (isBipolar),
      showLabel (withLabel),
      hiRes (doubleSize)
{
    setLookAndFeel (&lookAndFeel);
    setSliderStyle (vertical ? juce::Slider::LinearVertical : juce::Slider::LinearHorizontal);
    setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    // The handle offsets and the label can fall outside the bounds, where clipping would cut them
    // off.
    setPaintingIsUnclipped (true);
    setTooltip (tooltip);
}

// The look-and-feel is a member, destroyed before the Slider and Component
// parts that still refer to it: detach it first.
VarnelSlider::~VarnelSlider()
{
    setLookAndFeel (nullptr);
}

//==============================================================================
void VarnelSlider::setLabelText (const juce::String& text)
{
    if (text == labelText)
        return;

    // The old text's place and the new one's: a longer label may reach past
    // the label area.
    const auto oldText = labelPainter.getBounds();
    // follow() measures labelText, so the text is set first. A new text of the same length leaves
    // the painter's bounds unchanged and JUCE would then repaint nothing by itself, hence the
    // explicit repaint.
    labelText = text;
    labelPainter.follow();
    if (auto* parent = getParentComponent())
        parent->repaint (oldText.getUnion (labelPainter.getBounds()));
    repaintLabelArea();
}

// In the parent's coordinates, unlike getLabelTextBounds(). If the handle picture measures
// handleWidth x handleHeight and both offsets are 0, a horizontal slider at (100, 40) of 80 x 10
// gives (100, 35) and 130 x 20: room for the label on the right and 5 pixels above and below.
juce::Rectangle<int> VarnelSlider::getLabelArea() const
{
    const int k = scale();
    const int handleW = handleImage.getWidth() / k;
    const int handleH = handleImage.getHeight() / k;
    const auto bounds = getBounds();

    if (isVertical())
        return { bounds.getX() - handleX - 4, bounds.getY() - handleY - 5,
                 bounds.getWidth() + handleW - handleWidth + 16, bounds.getHeight() + handleH - handleHeight + 50 };

    return { bounds.getX() - handleX, bounds.getY() - handleY - 5,
             bounds.getWidth() + handleW - handleWidth + 50, bounds.getHeight() + handleH - handleHeight + 10 };
}

// In the slider's own coordinates. Without a label the result is empty, which leaves a union with
// another rectangle unchanged.
juce::Rectangle<int> VarnelSlider::getLabelTextBounds() const
{
    if (! showLabel || labelText.isEmpty())
        return {};

    const int k = scale();
    const int width = labelText.length() * bitmapGlyphAdvance;

    if (isVertical())
        return { getWidth() / 2 - width / 2 + 2, getHeight() + 7, width, bitmapGlyphHeight };

    // Centres the text on the handle picture: a 20-pixel handle, an 8-pixel font and handleY 0
    // give 10 - 4 = 6.
    const int y = (handleImage.getHeight() / k) / 2 - (fontImage.getHeight() / k) / 2 - handleY;
    return { getWidth() + 6, y, width, bitmapGlyphHeight };
}

void VarnelSlider::paintLabel (juce::Graphics& g) const
{
    if (! showLabel)
        return;

    const auto at = getLabelTextBounds();
    drawBitmapText (g, labelText, at.getX(), at.getY(), fontImage, 0);
}

void VarnelSlider::repaintLabelArea()
{
    // The slider's own repaint() would not cover pixels outside its bounds, so the parent is
    // asked.
    if (auto* parent = getParentComponent())
        parent->repaint (getLabelArea());
}

double VarnelSlider::resetValue() const
{
    // Halving each end before adding keeps the sum from overflowing, even for extreme ranges.
    return bipolar ? getMaximum() * 0.5 + getMinimum() * 0.5 : getMinimum();
}

bool VarnelSlider::refreshValue (double newValue)
{
    // While the user drags, the program's value is dropped, not stored for later; the caller has
    // to offer it again.
    if (isHeld() || newValue == getValue())
        return false;

    setValue (newValue, juce::dontSendNotification);
    return true;
}

//==============================================================================
void VarnelSlider::mouseMove (const juce::MouseEvent&)
{
    repaintLabelArea();
}

void VarnelSlider::mouseEnter (const juce::MouseEvent&)
{
    repaintLabelArea();
}

void VarnelSlider::mouseExit (const juce::MouseEvent&)
{
    repaintLabelArea();
}

void VarnelSlider::mouseDown (const juce::MouseEvent& e)
{
    // Slider::mouseDown can call listeners, and one of them may delete this slider. The repaint
    // reads members, so it runs only if the slider still exists. Drag and release do the same.
    const juce::Component::SafePointer<VarnelSlider> alive (this);

    if (gesture.begin (e))
        juce::Slider::mouseDown (e);

    if (alive != nullptr)
        repaintLabelArea();
}

void VarnelSlider::mouseDrag (const juce::MouseEvent& e)
{
    const juce::Component::SafePointer<VarnelSlider> alive (this);

    if (gesture.isHeld())
        juce::Slider::mouseDrag (e);

    if (alive != nullptr)
        repaintLabelArea();
}

void VarnelSlider::mouseUp (const juce::MouseEvent& e)
{
    const juce::Component::SafePointer<VarnelSlider> alive (this);

    // end() clears the gesture before the base class runs, so listeners called during the release
    // see it as finished. A release without a left-button press only repaints.
    if (gesture.end())
        juce::Slider::mouseUp (e);

    if (alive != nullptr)
        repaintLabelArea();
}

void VarnelSlider::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (MouseGesture::isLeftClick (e))
        setValue (resetValue(), juce::sendNotificationAsync);
}

//==============================================================================
void VarnelSlider::drawTrack (juce::Graphics& g, float position)
{
    const int handlePixel = truncatePixel (position);
    int x = 0;
    int width = handlePixel;

    // The bar runs between centre and handle. At width 100 the centre is 50: a handle at 30 gives
    // x 30 and width 21, covering pixels 30 to 50; one at 70 gives x 50 and width 20, covering 50
    // to 69; one at 50 gives width 0 and draws nothing.
    if (bipolar)
    {
        const int centre = getWidth() / 2;

        if (handlePixel < centre)
        {
            x = handlePixel;
            width = centre - handlePixel + 1;
        }
        else
        {
            x = centre;
            width = handlePixel - centre;
        }
    }

    const int trackHeight = trackImage.getHeight();
    const int drawnHeight = trackHeight / scale();

    if (width <= 0 || drawnHeight <= 0 || ! trackImage.isValid())
        return;

    // Source and destination share x and width: the track picture is one colour.
    g.drawImage (trackImage, x, handleHeight / 2, width, drawnHeight, x, 0, width, trackHeight);
}

void VarnelSlider::drawHandle (juce::Graphics& g, int x, int y)
{
    const int k = scale();
    const int width = handleImage.getWidth() / k;
    const int height = handleImage.getHeight() / k;

    // Also catches a null picture, whose size is 0.
    if (width <= 0 || height <= 0)
        return;

    g.drawImage (handleImage, x, y, width, height, 0, 0, handleImage.getWidth(), handleImage.getHeight());
}

// The label is the label painter's, also when the slider is painted on its
// own (into an image, say): it belongs to the slider's picture.
void VarnelSlider::paint (juce::Graphics& g)
{
    juce::Slider::paint (g);

    // With the painter showing, drawing here too would put the text down twice.
    if (labelPainter.getParentComponent() == nullptr || ! labelPainter.isVisible())
        paintLabel (g);
}

//==============================================================================
VarnelSlider::LabelPainter::LabelPainter (VarnelSlider& owner) : slider (owner)
{
    // The painter lies over the slider and its surroundings, so clicks have to pass through to
    // what is beneath.
    setInterceptsMouseClicks (false, false);
    setPaintingIsUnclipped (true);
    slider.addComponentListener (this);
}

// Needs the slider's Component part still alive, as it unregisters from it.
VarnelSlider::LabelPainter::~LabelPainter()
{
    watchParent (nullptr);
    slider.removeComponentListener (this);
}

void VarnelSlider::LabelPainter::watchParent (juce::Component* parent)
{
    // At most one parent is watched at a time: the old one is let go before the new one is taken
    // on.
    if (parent == watchedParent)
        return;
    if (watchedParent != nullptr)
        watchedParent->removeComponentListener (this);
    watchedParent = parent;
    if (watchedParent != nullptr)
        watchedParent->addComponentListener (this);
}

// Forgets a dying parent so that watchParent() does not later call into a destroyed component.
// Deletion of the slider, also listened to, needs nothing here.
void VarnelSlider::LabelPainter::componentBeingDeleted (juce::Component& component)
{
    if (&component == watchedParent)
        watchedParent = nullptr;
}

void VarnelSlider::LabelPainter::follow()
{
    // Changing bounds, parent or visibility below sends component callbacks that can lead back
    // here; the flag stops the recursion, and the setter restores it on every return.
    if (following)
        return;
    const juce::ScopedValueSetter<bool> busy (following, true);

    auto* parent = slider.showLabel ? slider.getParentComponent() : nullptr;
    watchParent (parent);

    // No label wanted, or the slider has no parent: the painter leaves whichever parent still
    // holds it.
    if (parent == nullptr)
    {
        if (auto* current = getParentComponent())
            current->removeChildComponent (this);
        return;
    }

    // The label area and the text itself, which a long label may take past it.
    setBounds (slider.getLabelArea().getUnion (slider.getLabelTextBounds() + slider.getPosition()));

    // Right above the slider, as the label was when the slider drew it.
    const int ownIndex = parent->getIndexOfChildComponent (this);
    // Later children are painted on top, so the painter belongs at the slider's index + 1. The
    // slider's index is read again after the removal because it may have shifted: with the painter
    // at 2 and the slider at 4, removal moves the slider to 3 and the painter goes in at 4.
    if (ownIndex < 0 || ownIndex != parent->getIndexOfChildComponent (&slider) + 1)
    {
        if (ownIndex >= 0)
            parent->removeChildComponent (this);
        parent->addChildComponent (this, parent->getIndexOfChildComponent (&slider) + 1);
    }

    // addChildComponent() does not make a child visible, so this both shows the label and hides it
    // along with the slider.
    setVisible (slider.isVisible());
}

void VarnelSlider::LabelPainter::paint (juce::Graphics& g)
{
    // Moves the origin to the slider's corner, as paintLabel() expects: a slider at (100, 40) and
    // a painter at (100, 35) give an offset of (0, 5).
    g.setOrigin (slider.getPosition() - getPosition());
    slider.paintLabel (g);
}
