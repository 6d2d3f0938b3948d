#pragma once

#include <juce_graphics/juce_graphics.h>

// The pictures of the controls themselves, shared by both themes. Each
// painter draws the picture at the given pixel size; twins are the same
// drawing at scale 2, never an enlarged copy.
namespace skingen
{

enum class KnobLayer
{
    Size,     // the whole knob, which sets the frame size
    Body,
    Pointer,
    ArcUnipolar,
    ArcBipolar
};

constexpr int stripFrames = 128;

juce::Image paintKnobStrip (KnobLayer layer, int scale);
juce::Image paintWheelStrip (int scale);
juce::Image paintSliderHandle (int scale);
juce::Image paintSliderTrack (int width, int height);
juce::Image paintOnImage (int width, int height, int scale, const juce::String& text);
juce::Image paintSelection (int width, int height);
juce::Image paintLimiterMeter (int width, int height, int scale);
juce::Image paintStepFooter();
juce::Image paintFont (juce::Colour glyphColour, int scale);

// Knob and step-editor geometry the panels share with the strips.
float knobAngle (float proportion);
void drawStepPad (juce::Graphics& g, int step, juce::Rectangle<float> cell, bool lit);

} // namespace skingen
