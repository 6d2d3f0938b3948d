#pragma once

#include <juce_core/juce_core.h>

// Texts the program and arpeggio menus share.
namespace MenuText
{
// A list entry: the 1-based number in three digits, ". " and the name.
inline juce::String numberedName (int index, const juce::String& name)
{
    return juce::String (index + 1).paddedLeft ('0', 3) + ". " + name;
}

// The clipboard form of a program or arpeggio: the declaration naming UTF-8,
// then indented lines.
inline juce::String clipboardText (const juce::XmlElement& element)
{
    return element.toString (juce::XmlElement::TextFormat());
}
} // namespace MenuText
