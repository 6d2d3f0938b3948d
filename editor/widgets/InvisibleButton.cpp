/*
 * Hands its name to the base class and paints nothing.
 */
#include "widgets/InvisibleButton.h"

InvisibleButton::InvisibleButton (const juce::String& name) : LeftButtonOnly (name) {}

void InvisibleButton::paintButton (juce::Graphics&, bool, bool) {}
