#pragma once

#include "widgets/MouseGesture.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The rotary control, and in its wheel form the two performance wheels. Its
// face comes from 128-frame filmstrips: a knob draws body, value arc and
// pointer with its value text below, a wheel one frame of the wheel strip.
// Dragging up and down turns it; a double-click resets it; a wheel with
// springBack returns to 0 on release. Only the left mouse button turns it.
class VarnelKnob : public juce::Slider
{
public:
    // The knob's picture starts this far in from the component's left edge;
    // the layout gives knobs 8 pixels of room either side for the value text.
    static constexpr int knobLeft = 5;
    // Top of the value text below a knob.
    static constexpr int valueTextTop = 50;

    VarnelKnob (const juce::String& name, bool bipolar, bool isWheel, const juce::String& tooltip, bool hiRes);
    ~VarnelKnob() override;

    // The frames a paint draws now: the value's, and the arc's (the monitor
    // value's when there is one, else the value's).
    int valueFrame();
    int arcFrame();

    // What the double-click sets: the centre of a bipolar knob's range, else
    // its minimum.
    double resetValue() const;

    // True while the user holds the knob: a left-button drag is under way.
    bool isHeld() const noexcept { return gesture.isHeld(); }

    // A program update: sets the value without telling any listener, unless
    // the user holds the knob, so that the refresh does not snap back a wheel
    // that is being dragged while no audio runs. Returns whether it set it.
    bool refreshValue (double newValue);

    //==========================================================================
    int parameterIndex = -1;   // written by the layout reader
    int attributeIndex = -1;
    juce::Image sizeStrip;     // gives the frame size; a wheel draws it, a knob does not
    juce::Image fontImage;
    juce::Image bodyStrip;
    juce::Image pointerStrip;
    juce::Image arcStrip;      // bipolar or unipolar arc; none for a wheel
    juce::String valueText;    // the owner repaints after changing it
    float monitorValue = -1.0f; // arc position 0..1; negative: the arc follows the value
    bool springBack = false;
    int knobWidth = 0;         // from the layout; nothing reads them
    int knobHeight = 0;
    const bool isWheel;
    const bool bipolar;
    const bool hiRes;

    //==========================================================================
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;

private:
    void drawFrame (juce::Graphics& g, const juce::Image& strip, int frame, int x, int width) const;

    MouseGesture gesture;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VarnelKnob)
};
