#include "arpeggiator/InOrderMidiAppender.h"

#include <cstring>

namespace
{

// A record in MidiBuffer::data: the sample as a 32-bit integer, the
// message's size as a 16-bit one, then the message's bytes.
constexpr int kRecordHeader = (int) (sizeof (juce::int32) + sizeof (juce::uint16));
constexpr int kLongestShortMessage = 3;

// The bytes addEvent would store for a channel or a system common or
// real-time message; 0 for the rest, which addEvent measures itself.
int shortMessageSize (const juce::uint8* bytes, int maxBytes) noexcept
{
    if (maxBytes <= 0)
        return 0;
    const juce::uint8 status = bytes[0];
    if (status < 0x80 || status == 0xf0 || status == 0xf7 || status == 0xff)
        return 0;
    return juce::jmin (maxBytes, juce::MidiMessage::getMessageLengthFromFirstByte (status));
}

} // namespace

InOrderMidiAppender::InOrderMidiAppender (juce::MidiBuffer& target) noexcept : buffer (target)
{
    if (! buffer.isEmpty())
        lastSample = buffer.getLastEventTime();
}

bool InOrderMidiAppender::add (const juce::uint8* bytes, int maxBytes, int samplePosition)
{
    // An event before the last one is the caller's mistake; it still lands
    // where addEvent would put it.
    jassert (samplePosition >= lastSample);

    const int size = shortMessageSize (bytes, maxBytes);
    if (size == 0 || samplePosition < lastSample)
        return addInPlace (bytes, maxBytes, samplePosition);

    juce::uint8 record[kRecordHeader + kLongestShortMessage];
    juce::writeUnaligned<juce::int32> (record, samplePosition);
    juce::writeUnaligned<juce::uint16> (record + sizeof (juce::int32), (juce::uint16) size);
    std::memcpy (record + kRecordHeader, bytes, (size_t) size);
    buffer.data.addArray (static_cast<const juce::uint8*> (record), kRecordHeader + size);
    lastSample = samplePosition;
    return true;
}

bool InOrderMidiAppender::addInPlace (const juce::uint8* bytes, int maxBytes, int samplePosition)
{
    const int sizeBefore = buffer.data.size();
    const bool stored = buffer.addEvent (bytes, maxBytes, samplePosition);
    if (buffer.data.size() != sizeBefore)
        lastSample = juce::jmax (lastSample, samplePosition);
    return stored;
}
