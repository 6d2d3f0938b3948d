/*
 * Frames one line of XML text as a small binary block and takes it out again. One write knows its
 * text beforehand and sizes the block at once; the other streams the text and fills in the header
 * last. read checks the frame before the parser sees a byte.
 */
#include "storage/ChunkBlock.h"

#include "storage/XmlHelpers.h"
#include "storage/XmlTextSink.h"

#include <algorithm>
#include <cstring>

namespace ChunkBlock
{

namespace
{
void putLittleEndian (juce::uint32 value, unsigned char* at) noexcept
{
    // Shifts rather than a memory copy keep the order the same on any machine: 300 is stored as 2C
    // 01 00 00.
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<unsigned char> (value >> (8 * i));
}

juce::uint32 getLittleEndian (const unsigned char* at) noexcept
{
    juce::uint32 value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | at[i];
    return value;
}
} // namespace

void write (const juce::XmlElement& document, juce::MemoryBlock& destination)
{
    const juce::String text = Xml::toSingleLineText (document);
    const size_t length = text.getNumBytesAsUTF8();

    destination.setSize (length + kHeaderBytes + 2, false);
    auto* bytes = static_cast<unsigned char*> (destination.getData());

    putLittleEndian (kMagic, bytes);
    putLittleEndian (static_cast<juce::uint32> (length), bytes + 4);
    std::memcpy (bytes + kHeaderBytes, text.toRawUTF8(), length);
    bytes[kHeaderBytes + length] = 0;
    bytes[kHeaderBytes + length + 1] = 0;
}

void write (const std::function<void (Xml::TextSink&)>& describe, juce::MemoryBlock& destination)
{
    destination.setSize (0);
    size_t length = 0;
    {
        juce::MemoryOutputStream stream (destination, false);
        // Zeros hold the header's place, so that the text starts at byte 8 before its length is
        // known.
        const unsigned char header[kHeaderBytes] {};
        stream.write (header, kHeaderBytes);
        {
            Xml::TextSink sink (stream);
            describe (sink);
        }
        // Taken before the ending is written, since the two closing zeros don't count as text.
        length = static_cast<size_t> (stream.getPosition()) - kHeaderBytes;
        const unsigned char ending[2] {};
        stream.write (ending, 2);
    }  // the stream leaves the block the size of what it wrote

    // Fetched after the stream is gone, because a growing block may move its memory.
    auto* bytes = static_cast<unsigned char*> (destination.getData());
    putLittleEndian (kMagic, bytes);
    putLittleEndian (static_cast<juce::uint32> (length), bytes + 4);
}

std::unique_ptr<juce::XmlElement> read (const void* data, int sizeInBytes)
{
    // Compared as signed numbers, so a negative size stops here instead of becoming a huge size_t
    // below.
    if (data == nullptr || sizeInBytes <= static_cast<int> (kHeaderBytes))
        return nullptr;

    const auto* bytes = static_cast<const unsigned char*> (data);
    if (getLittleEndian (bytes) != kMagic)
        return nullptr;

    const size_t stored = getLittleEndian (bytes + 4);
    const size_t available = static_cast<size_t> (sizeInBytes) - kHeaderBytes;
    if (stored == 0)
        return nullptr;

    // A stored length of 500 in a block of 108 bytes reads 100.
    return Xml::parseUtf8 (reinterpret_cast<const char*> (bytes + kHeaderBytes), std::min (stored, available));
}

} // namespace ChunkBlock
