#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <vector>

// Writes a document's elements as text on one line without a declaration,
// byte for byte as juce::XmlElement writes the same tree, without building
// the tree: every XmlElement tag and attribute name holds a reference to one
// process-wide pooled string, so building and freeing a bank's 40,000
// elements made instances saving at once fight over a handful of reference
// counts. The names given are only read, never copied.
//
// The sink protocol (Xml::TreeSink follows it too): open an element, give its
// attributes, then its children, then close it. A tag must outlive its
// element; the names of Xml::names() do.

namespace Xml
{
class TextSink
{
public:
    explicit TextSink (juce::OutputStream& destination);
    ~TextSink();

    void open (const juce::Identifier& tag);
    void attribute (const juce::Identifier& name, const juce::String& value);
    void attribute (const juce::Identifier& name, int value);
    void close();

    // Hands what is written so far to the stream; the destructor does too.
    void flush();

private:
    juce::OutputStream& destination;
    std::array<char, 8192> buffer {};
    size_t used = 0;

    std::vector<const juce::Identifier*> openTags;
    // True while the innermost element may still take attributes: no child
    // has been written and its start tag is not yet closed.
    bool inStartTag = false;

    void put (const char* bytes, size_t count);
    void put (char byte)
    {
        if (used == buffer.size())
            flush();
        buffer[used++] = byte;
    }
    void putName (const juce::Identifier& name);
    void putEscaped (const juce::String& text);
};
} // namespace Xml
