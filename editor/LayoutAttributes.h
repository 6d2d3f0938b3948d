#pragma once

#include <juce_core/juce_core.h>

// Reading a layout element's attributes with their names compared without
// regard to case ("Tooltip", "ToolTip" and "TOoltip" are one attribute); of
// two spellings present, the first in the element wins.
namespace LayoutAttributes
{

// The attribute's value, or null when the element has none of that name.
const juce::String* find (const juce::XmlElement& element, juce::StringRef name);

bool has (const juce::XmlElement& element, juce::StringRef name);

juce::String text (const juce::XmlElement& element, juce::StringRef name, const juce::String& fallback = {});

// Blanks, an optional sign and the leading digits, as JUCE reads integers;
// no digits give 0. The result is kept within +-limit, so that no position
// or size read from a document overflows the arithmetic done with it.
constexpr int limit = 1 << 24;
int integer (const juce::XmlElement& element, juce::StringRef name, int fallback = 0);

// True when the first non-blank character is 1, T, t, Y or y.
bool boolean (const juce::XmlElement& element, juce::StringRef name, bool fallback = false);

// Parses a value the way integer() does.
int parseInteger (const juce::String& value);

} // namespace LayoutAttributes
