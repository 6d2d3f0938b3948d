#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>
#include <string>

// What the harnesses that reach JUCE and the processor share.
namespace FuzzSupport
{
// Once per process: JUCE's runtime, as a host has it, and a HOME of its own
// whose data folder starts empty, removed when the process ends. Gives the
// Documents/Ostravel/Varnel folder.
juce::File startOnce();

// The input as text for the XML reader, as the readers receive files.
std::unique_ptr<juce::XmlElement> parse (const std::uint8_t* data, std::size_t size);

// The writers' output must always read back.
void expectReadable (const juce::XmlElement& written);

// Creates a file whose name is the given bytes; JUCE never sees the name.
void writeRawFile (const juce::File& folder, const std::string& name, const std::uint8_t* data, std::size_t size);

// Removes a folder and all inside it without JUCE's listing.
void removeRecursively (const juce::File& folder);
} // namespace FuzzSupport
