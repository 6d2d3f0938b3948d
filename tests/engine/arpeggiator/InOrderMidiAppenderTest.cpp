// InOrderMidiAppender against MidiBuffer::addEvent: the same events in the
// same order give the same bytes, whatever the events are, and appending
// into reserved room allocates nothing.

#include "processor/support/MallocCounter.h"
#include "arpeggiator/InOrderMidiAppender.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{

// The declared length is kept apart from the bytes so that a case can claim fewer than it holds.
// Keep maxBytes at or below bytes.size(): the callee may read that far, which is why the overlong
// cases carry padding bytes.
struct Event
{
    std::vector<juce::uint8> bytes;
    int maxBytes;  // what the caller passes: may be more or less than the message
    int sample;
};

Event message (std::vector<juce::uint8> bytes, int sample)
{
    // Read before the move: braced initialisers run left to right, so a size() call inside the
    // return would see the moved-from vector.
    const int size = (int) bytes.size();
    return { std::move (bytes), size, sample };
}

bool sameBytes (const juce::MidiBuffer& a, const juce::MidiBuffer& b)
{
    // The raw storage holds each event's sample position and length as well as its message, so
    // equality also covers timing and order. The size check comes first because this form of
    // std::equal would read past the end of a shorter b.
    return a.data.size() == b.data.size() && std::equal (a.data.begin(), a.data.end(), b.data.begin());
}

} // namespace

TEST (InOrderMidiAppender, GivesTheBytesAddEventGives)
{
    const std::vector<juce::uint8> sysex = { 0xf0, 0x7d, 0x10, 0x20, 0xf7 };
    struct Case
    {
        const char* name;
        std::vector<Event> before;  // already in the buffer when the appender takes it
        std::vector<Event> events;
    };
    // Events on equal samples keep their order of arrival. In "an event before the last one" the
    // samples arrive as 10, 20, 10, 5, 20, 21, and addEvent leaves notes 63, 60, 62, 61, 64, 65 at
    // 5, 10, 10, 20, 20, 21.
    const Case cases[] = {
        { "an empty buffer", {}, {} },
        { "one note", {}, { message ({ 0x90, 60, 100 }, 0) } },
        { "runs on one sample and spread", {},
          { message ({ 0x90, 60, 100 }, 0), message ({ 0x80, 60, 0 }, 0), message ({ 0x91, 61, 90 }, 0),
            message ({ 0xb0, 22, 5 }, 3), message ({ 0xe0, 0, 64 }, 3), message ({ 0x90, 62, 1 }, 511) } },
        { "one, two and three byte messages", {},
          { message ({ 0xc0, 5 }, 1), message ({ 0xd0, 99 }, 1), message ({ 0xf8 }, 2), message ({ 0xf2, 1, 2 }, 2),
            message ({ 0xf1, 3 }, 4), message ({ 0xfe }, 4), message ({ 0xa0, 60, 7 }, 4) } },
        { "longer and shorter than the message", {},
          { { { 0x90, 60, 100, 0 }, 4, 0 }, { { 0x90, 61, 100 }, 2, 1 }, { { 0xc0, 7, 9, 9 }, 4, 1 },
            { { 0xb0, 7, 1 }, 1, 2 } } },
        { "nothing to store", {},
          { message ({ 0x90, 60, 100 }, 5), { { 0x40, 0x41, 0x42 }, 3, 6 }, { { 0x90, 60, 100 }, 0, 7 },
            message ({ 0x80, 60, 0 }, 6) } },
        { "sysex, meta and a lone end of sysex", {},
          { message ({ 0x90, 60, 100 }, 0), { sysex, (int) sysex.size(), 0 }, message ({ 0x80, 60, 0 }, 0),
            message ({ 0xff, 0x2f, 0x00 }, 9), message ({ 0xf7 }, 9), message ({ 0xb0, 1, 2 }, 9),
            { sysex, (int) sysex.size(), 12 }, message ({ 0xb0, 1, 3 }, 11) } },
        { "an event before the last one", {},
          { message ({ 0x90, 60, 100 }, 10), message ({ 0x90, 61, 100 }, 20), message ({ 0x90, 62, 100 }, 10),
            message ({ 0x90, 63, 100 }, 5), message ({ 0x90, 64, 100 }, 20), message ({ 0x90, 65, 100 }, 21) } },
        { "negative samples", {},
          { message ({ 0x90, 60, 100 }, -7), message ({ 0x80, 60, 0 }, -7), message ({ 0x90, 61, 100 }, 0) } },
        { "after what the buffer holds", { message ({ 0x90, 60, 100 }, 4), message ({ 0x90, 61, 100 }, 40) },
          { message ({ 0x80, 61, 0 }, 40), message ({ 0x80, 60, 0 }, 30), message ({ 0xb0, 64, 0 }, 41) } },
    };

    for (const auto& c : cases)
    {
        juce::MidiBuffer expected, appended;
        for (const auto& e : c.before)
        {
            expected.addEvent (e.bytes.data(), e.maxBytes, e.sample);
            appended.addEvent (e.bytes.data(), e.maxBytes, e.sample);
        }
        // Built only after the earlier events are in, so it has to continue from them: in the last
        // case the event at 30 must land between those at 4 and 40.
        InOrderMidiAppender appender (appended);
        for (size_t i = 0; i < c.events.size(); ++i)
        {
            const auto& e = c.events[i];
            const bool storedByAddEvent = expected.addEvent (e.bytes.data(), e.maxBytes, e.sample);
            EXPECT_EQ (appender.add (e.bytes.data(), e.maxBytes, e.sample), storedByAddEvent) << c.name << " " << i;
            // Compared after each event, so the first failure names the event where the buffers
            // part.
            EXPECT_TRUE (sameBytes (appended, expected)) << c.name << " after event " << i;
        }
    }
}

// The appender takes metadata as the buffers' iterators give it, at a
// sample of the caller's choosing.
TEST (InOrderMidiAppender, CopiesEventsToANewSample)
{
    // Added out of order on purpose: the buffer sorts by sample, so the loop below meets the
    // controller first, then the note.
    juce::MidiBuffer source;
    source.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 1);
    source.addEvent (juce::MidiMessage::controllerEvent (1, 22, 9), 0);

    juce::MidiBuffer expected, appended;
    InOrderMidiAppender appender (appended);
    for (const auto m : source)
    {
        // The metadata's own position is ignored; both events land on 17 in iteration order.
        expected.addEvent (m.data, m.numBytes, 17);
        appender.add (m, 17);
    }
    EXPECT_TRUE (sameBytes (appended, expected));
    EXPECT_EQ (appender.lastSamplePosition(), 17);
}

// The audio thread's buffers are reserved once; filling them again and again
// never allocates, and a buffer left to grow does so in few, growing steps.
TEST (InOrderMidiAppender, AllocatesOnlyToGrow)
{
    const juce::uint8 noteOn[] = { 0x90, 60, 100 };
    juce::MidiBuffer reserved;
    // A stored three-byte message takes 9 bytes: 4 for the sample position, 2 for the length, 3
    // for the message.
    reserved.ensureSize (9 * 40000);
    long allocations = 0;
    for (int round = 0; round < 3; ++round)
    {
        reserved.clear();
        MallocCounter counter;
        // A new appender each round, as the buffer is empty again and samples restart at 0 after
        // reaching 399. It is built after the counter, so its construction is counted too.
        InOrderMidiAppender appender (reserved);
        for (int i = 0; i < 40000; ++i)
            appender.add (noteOn, 3, i / 100);
        allocations += counter.count();
    }
    EXPECT_EQ (allocations, 0);
    // Shows that the zero above was not reached by dropping events.
    EXPECT_EQ (reserved.getNumEvents(), 40000);

    juce::MidiBuffer growing;
    MallocCounter counter;
    InOrderMidiAppender appender (growing);
    for (int i = 0; i < 40000; ++i)
        appender.add (noteOn, 3, i);
    // Growth by half each time gets from one byte to 360000 in about 32 steps; growth by a fixed
    // amount per event would need thousands.
    EXPECT_LT (counter.count(), 40);
}
