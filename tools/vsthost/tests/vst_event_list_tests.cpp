/*
 * Checks that VstEventList builds event records in the plug-in interface's memory layout and that
 * readMidiEvents reads them back. The first tests fill a list through addMidi and look at the raw
 * record or send it through the reader. The last one bypasses the list and passes hand-built
 * records to the reader, which has to skip what it cannot use.
 */
#include "vst_event_list.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

namespace {

TEST(VstEventList, HoldsMoreEventsThanTheTwoDeclaredSlots) {
    VstEventList list;
    for (int i = 0; i < 5; ++i) list.addMidi(makeMidiMessage(0x90, static_cast<uint8_t>(60 + i), 100), i * 10);
    vst::VstEvents* record = list.get();

    ASSERT_EQ(record->numEvents, 5);
    // Slots beyond the declared array are reached through this pointer, not by indexing the
    // record's own member.
    vst::VstEvent* const* slots = eventSlots(record);
    for (int i = 0; i < 5; ++i) {
        ASSERT_NE(slots[i], nullptr);
        const auto* midi = reinterpret_cast<const vst::VstMidiEvent*>(slots[i]);
        EXPECT_EQ(midi->type, vst::kEventTypeMidi);
        EXPECT_EQ(midi->byteSize, static_cast<int32_t>(sizeof(vst::VstMidiEvent)));
        EXPECT_EQ(midi->deltaFrames, i * 10);
        // midiData holds plain char, which may be signed; without the cast 0x90 could compare as
        // -112.
        EXPECT_EQ(static_cast<uint8_t>(midi->midiData[0]), 0x90);
        EXPECT_EQ(midi->midiData[1], 60 + i);
        EXPECT_EQ(midi->midiData[2], 100);
        EXPECT_EQ(midi->midiData[3], 0);
    }
}

TEST(VstEventList, RoundTripsThroughTheReader) {
    VstEventList list;
    list.addMidi(makeMidiMessage(0x80, 61, 0), 3);
    list.addMidi(makeMidiMessage(0xC2, 9, 0), 7);
    const std::vector<ReceivedMidiEvent> received = readMidiEvents(list.get());
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0].deltaFrames, 3);
    EXPECT_EQ(received[0].message.status(), 0x80);
    EXPECT_EQ(received[0].message.data1(), 61);
    // A program change has one data byte, so the size is 2 although makeMidiMessage was given
    // three values.
    EXPECT_EQ(received[1].message.size, 2);
    EXPECT_EQ(received[1].message.data2(), 0);
}

TEST(VstEventList, EmptyListIsStillAValidRecord) {
    VstEventList list;
    EXPECT_EQ(list.get()->numEvents, 0);
    EXPECT_TRUE(readMidiEvents(list.get()).empty());
}

// Records shaped by hand, as a misbehaving plug-in might send them.
struct HandMadeRecord {
    int32_t numEvents;
    intptr_t reserved;
    vst::VstEvent* slots[3];
};
// The record is cast to VstEvents below, so its pointers have to start at the same offset for the
// reader to find them.
static_assert(offsetof(HandMadeRecord, slots) == offsetof(vst::VstEvents, events), "must mirror VstEvents");

TEST(ReadMidiEvents, ToleratesBrokenRecords) {
    EXPECT_TRUE(readMidiEvents(nullptr).empty());

    // Zero-initialized, so byteSize stays 0; the reader is expected to accept the note regardless.
    vst::VstMidiEvent note{};
    note.type = vst::kEventTypeMidi;
    note.deltaFrames = 4;
    note.midiData[0] = static_cast<char>(0x90);
    vst::VstMidiSysexEvent sysex{};
    sysex.type = vst::kEventTypeSysex;

    // A negative count must read as empty and not turn into a huge unsigned number.
    HandMadeRecord negative{-3, 0, {nullptr, nullptr, nullptr}};
    EXPECT_TRUE(readMidiEvents(reinterpret_cast<vst::VstEvents*>(&negative)).empty());

    // The null slot and the sysex event come first, so the note is found only if the reader skips
    // them and carries on.
    HandMadeRecord mixed{
        3, 0, {nullptr, reinterpret_cast<vst::VstEvent*>(&sysex), reinterpret_cast<vst::VstEvent*>(&note)}};
    const std::vector<ReceivedMidiEvent> received = readMidiEvents(reinterpret_cast<vst::VstEvents*>(&mixed));
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].deltaFrames, 4);
}

}  // namespace
