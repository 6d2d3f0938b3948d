#pragma once

#include "storage/XmlReader.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <optional>
#include <vector>

// Reading and writing the plug-in's XML documents. Element and attribute names
// are matched without regard to letter case, as the documents have always
// been read; the names inside "Name" attributes are the callers' business and
// are matched exactly.

namespace Xml
{
// Files and chunks larger than this hold no document of ours; refusing them
// keeps a stray huge file from costing the host time and memory.
constexpr juce::int64 kMaxFileBytes = 32 * 1024 * 1024;

bool hasTag (const juce::XmlElement& element, juce::StringRef tag);

// The child elements in document order, text between them left out.
std::vector<const juce::XmlElement*> childElements (const juce::XmlElement& parent);

// The first child element with the tag, or null.
const juce::XmlElement* firstChild (const juce::XmlElement& parent, juce::StringRef tag);

// The value of the first attribute whose name matches, or nothing.
std::optional<juce::String> findAttribute (const juce::XmlElement& element, juce::StringRef name);
juce::String attributeOr (const juce::XmlElement& element, juce::StringRef name, const juce::String& fallback);

// Parses UTF-8 text that ends at its first zero byte or after size bytes,
// with readDocument (XmlReader.h), which says what it refuses; text longer
// than kMaxFileBytes is refused too.
std::unique_ptr<juce::XmlElement> parseUtf8 (const char* bytes, size_t size);

// A whole file as above; a UTF-8 byte-order mark is allowed. Null for a
// missing, unreadable or oversized file.
std::unique_ptr<juce::XmlElement> parseFile (const juce::File& file);

// One line, no XML declaration: the form carried inside state chunks.
juce::String toSingleLineText (const juce::XmlElement& element);

// An XML declaration naming UTF-8, then the indented document. The old file
// is replaced only once the new one is complete.
bool writeFile (const juce::XmlElement& element, const juce::File& file);
} // namespace Xml
