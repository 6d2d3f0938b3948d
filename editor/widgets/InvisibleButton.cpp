#include "widgets/InvisibleButton.h"

InvisibleButton::InvisibleButton (const juce::String& name) : juce::Button (name) {}

void InvisibleButton::paintButton (juce::Graphics&, bool, bool) {}

void InvisibleButton::mouseDown (const juce::MouseEvent& e)
{
    if (gesture.begin (e))
        juce::Button::mouseDown (e);
}

void InvisibleButton::mouseDrag (const juce::MouseEvent& e)
{
    if (gesture.isHeld())
        juce::Button::mouseDrag (e);
}

void InvisibleButton::mouseUp (const juce::MouseEvent& e)
{
    if (gesture.end())
        juce::Button::mouseUp (e);
}
