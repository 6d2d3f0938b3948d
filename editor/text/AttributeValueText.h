#pragma once

#include <juce_core/juce_core.h>

// The display text of a per-program attribute value: the item a drop-down
// list shows for it and the label an attribute slider shows. The attribute is
// its index in tulvo::attributeDescriptors; an index without texts of its own
// (also one outside the table) gives the value in decimal. The modulation
// amounts are tenths written with one decimal and a line feed, the same in
// every locale.
juce::String getAttributeValueText (int attributeIndex, int value);
