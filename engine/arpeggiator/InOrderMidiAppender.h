#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <limits>

// Adds events to a MidiBuffer that arrive in non-decreasing sample order, as
// the arpeggiator's output does. MidiBuffer::addEvent finds each event's
// place by walking the buffer from its first event, so a block of n events
// costs n * n / 2 steps; an event known to go last is written straight onto
// the end instead. The result is byte for byte what addEvent gives: an
// event at a sample already present goes after the ones there.
//
// Every event is meant to be at or after the last one added. One that is not
// (or one that is not a short message: a sysex, a meta event, a stray data
// byte) goes through addEvent, so the buffer stays in order whatever comes.
// Growing the buffer follows the same rule as addEvent's, so a buffer whose
// room was reserved up front does not allocate.
//
// Nothing else may add to the buffer while an appender is in use.
class InOrderMidiAppender
{
public:
    // Continues after the buffer's last event; an empty buffer (the usual
    // case: the caller has just cleared it) takes events at any sample.
    explicit InOrderMidiAppender (juce::MidiBuffer& target) noexcept;

    // As MidiBuffer::addEvent: maxBytes may be longer than the message, and
    // false means the message was too long to store.
    bool add (const juce::uint8* bytes, int maxBytes, int samplePosition);
    bool add (const juce::MidiMessageMetadata& event, int samplePosition)
    {
        return add (event.data, event.numBytes, samplePosition);
    }
    bool add (const juce::MidiMessage& message, int samplePosition)
    {
        return add (message.getRawData(), message.getRawDataSize(), samplePosition);
    }

    int lastSamplePosition() const noexcept { return lastSample; }

private:
    bool addInPlace (const juce::uint8* bytes, int maxBytes, int samplePosition);

    juce::MidiBuffer& buffer;
    int lastSample = std::numeric_limits<int>::min();
};
