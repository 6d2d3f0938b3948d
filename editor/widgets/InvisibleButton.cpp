#include "widgets/InvisibleButton.h"

InvisibleButton::InvisibleButton (const juce::String& name) : juce::Button (name) {}

void InvisibleButton::paintButton (juce::Graphics&, bool, bool) {}
