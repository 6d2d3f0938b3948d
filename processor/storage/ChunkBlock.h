#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>

namespace Xml
{
class TextSink;
}

// The binary block a host stores for a state chunk: the magic number, the
// length of the text, the XML text in UTF-8 on one line without a declaration,
// a zero byte and one more byte (so the block is the text's length plus 10).
// Both integers are 32-bit little-endian whatever the machine.

namespace ChunkBlock
{
constexpr juce::uint32 kMagic = 0x21324356;
constexpr size_t kHeaderBytes = 8;

void write (const juce::XmlElement& document, juce::MemoryBlock& destination);

// The same block for the document that describe tells the sink, its text
// written straight into the block.
void write (const std::function<void (Xml::TextSink&)>& describe, juce::MemoryBlock& destination);

// The document, or null for anything else: 8 bytes or fewer, another magic, a
// zero length, text that is not UTF-8 or not XML. A length beyond the block
// is read up to the block's end; the text also ends at its first zero byte.
std::unique_ptr<juce::XmlElement> read (const void* data, int sizeInBytes);
} // namespace ChunkBlock
