#pragma once

#include "widgets/MouseGesture.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The linear control: a horizontal slider drawn as a thin track with an image
// handle, or a vertical one drawn as the handle alone, each with an optional
// value label in the bitmap font. Handle and label reach outside the slider's
// bounds, so it repaints a widened area of its parent whenever they may have
// changed. Only the left mouse button moves it.
class VarnelSlider : public juce::Slider
{
public:
    // Draws the track and the handle from the slider's own pictures and
    // handle geometry; a slider that is no VarnelSlider gets JUCE's drawing.
    class SliderLookAndFeel : public juce::LookAndFeel_V4
    {
    public:
        void drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                               float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle style,
                               juce::Slider& slider) override;

        // Half the nominal handle width: JUCE keeps the handle's centre this
        // far in from either end.
        int getSliderThumbRadius (juce::Slider& slider) override;
    };

    // The label lies outside the slider, and JUCE paints a child only where
    // a repaint meets the child's bounds: so the label is painted by a
    // sibling of its own, placed over the label's area right above the
    // slider, taking no clicks. It follows the slider's parent, place, order
    // and visibility by itself.
    class LabelPainter : public juce::Component, private juce::ComponentListener
    {
    public:
        explicit LabelPainter (VarnelSlider& owner);
        ~LabelPainter() override;

        // Follows the slider's parent, order, bounds and visibility.
        void follow();
        void paint (juce::Graphics& g) override;

    private:
        void componentMovedOrResized (juce::Component&, bool, bool) override { follow(); }
        void componentVisibilityChanged (juce::Component&) override { follow(); }
        void componentParentHierarchyChanged (juce::Component&) override { follow(); }
        // The parent's: a reorder of its children.
        void componentChildrenChanged (juce::Component&) override { follow(); }
        void componentBeingDeleted (juce::Component& component) override;

        void watchParent (juce::Component* parent);

        VarnelSlider& slider;
        juce::Component* watchedParent = nullptr;
        bool following = false;   // its own moves in the parent change the parent's children
    };

    VarnelSlider (const juce::String& name, bool bipolar, bool showLabel, const juce::String& tooltip,
                  bool vertical, bool hiRes);
    ~VarnelSlider() override;

    // Stores a new label and repaints the label area; the same text does nothing.
    void setLabelText (const juce::String& text);

    // Repaints, in the parent, the area handle and label can cover; nothing
    // without a parent.
    void repaintLabelArea();

    // That area, in the parent's coordinates.
    juce::Rectangle<int> getLabelArea() const;

    // Where the label text itself lies, in the slider's coordinates (empty
    // without a label), and the label drawn there.
    juce::Rectangle<int> getLabelTextBounds() const;
    void paintLabel (juce::Graphics& g) const;

    // The component that paints the label, in the parent beside the slider.
    const juce::Component& getLabelPainter() const noexcept { return labelPainter; }

    // What the double-click sets: the centre of a bipolar slider's range,
    // else its minimum.
    double resetValue() const;

    // True while the user holds the slider: a left-button drag is under way.
    bool isHeld() const noexcept { return gesture.isHeld(); }

    // A program update: sets the value without telling any listener, unless
    // the user holds the slider. Returns whether it set it.
    bool refreshValue (double newValue);

    //==========================================================================
    int parameterIndex = -1;   // written by the layout reader
    int attributeIndex = -1;
    juce::Image handleImage;
    juce::Image trackImage;    // drawn only by a horizontal slider
    juce::Image fontImage;
    juce::String labelText;    // change it through setLabelText
    SliderLookAndFeel lookAndFeel;
    // Handle geometry, set by the layout reader before the slider is sized:
    // the picture is drawn handleX left of and handleY above its nominal
    // place, whose size is handleWidth x handleHeight.
    int handleX = 0;
    int handleY = 0;
    int handleWidth = 0;
    int handleHeight = 0;
    const bool bipolar;        // the track grows from the centre
    const bool showLabel;
    const bool hiRes;

    //==========================================================================
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;

private:
    int scale() const noexcept { return hiRes ? 2 : 1; }
    void drawTrack (juce::Graphics& g, float position);
    void drawHandle (juce::Graphics& g, int x, int y);

    MouseGesture gesture;
    LabelPainter labelPainter { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VarnelSlider)
};
