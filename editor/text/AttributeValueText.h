#pragma once

#include <juce_core/juce_core.h>

// The display text of a per-program attribute value: the item a drop-down
// list shows for it and the label an attribute slider shows.
juce::String getAttributeValueText (int attributeIndex, int value);
