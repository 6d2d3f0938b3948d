#include "text/AttributeValueText.h"

// Until the attributes have texts of their own they read as their integer.
juce::String getAttributeValueText (int, int value) { return juce::String (value); }
