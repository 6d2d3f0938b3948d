/*
 * Builds VstEvents records out of queued MIDI messages, and turns records from a plug-in back into
 * a plain list. addMidi queues complete event structs, and get lays out a record whose slots point
 * at them. The record therefore borrows from both vectors of the list and must be fetched again
 * after a change. readMidiEvents copies what it keeps, so its result does not depend on the
 * plug-in's memory.
 */
#include "vst_event_list.h"

#include <algorithm>
#include <new>

namespace {
// A plug-in reporting more than this in one call is broken; reading on would
// only walk through garbage.
constexpr int32_t kMaxEventsPerRecord = 1 << 20;
}  // namespace

void VstEventList::clear() {
    midiEvents_.clear();
    storage_.clear();
}

void VstEventList::addMidi(const MidiMessage& message, int32_t deltaFrames) {
    vst::VstMidiEvent event{};
    event.type = vst::kEventTypeMidi;
    event.byteSize = static_cast<int32_t>(sizeof(vst::VstMidiEvent));
    event.deltaFrames = deltaFrames;
    // Bounded by the stated size and the array's capacity; MIDI bytes not copied stay zero from
    // the initializer.
    for (size_t i = 0; i < message.size && i < message.bytes.size(); ++i)
        event.midiData[i] = static_cast<char>(message.bytes[i]);
    midiEvents_.push_back(event);
}

vst::VstEvents* VstEventList::get() {
    const size_t count = midiEvents_.size();
    // Never smaller than the declared struct. In a 64-bit build, 0 to 2 events need 32 bytes and 5
    // events need 16 + 5 * 8 = 56.
    const size_t bytes =
        std::max(sizeof(vst::VstEvents), offsetof(vst::VstEvents, events) + count * sizeof(vst::VstEvent*));
    // Rounds up to whole intptr_t units, so 56 bytes become 7 elements of 8.
    storage_.assign((bytes + sizeof(intptr_t) - 1) / sizeof(intptr_t), 0);

    auto* record = new (storage_.data()) vst::VstEvents{};
    record->numEvents = static_cast<int32_t>(count);
    vst::VstEvent** slots = eventSlots(record);
    // These addresses point into midiEvents_, and another addMidi may reallocate it and leave them
    // dangling.
    for (size_t i = 0; i < count; ++i) slots[i] = reinterpret_cast<vst::VstEvent*>(&midiEvents_[i]);
    return record;
}

std::vector<ReceivedMidiEvent> readMidiEvents(const vst::VstEvents* events) {
    std::vector<ReceivedMidiEvent> received;
    if (events == nullptr || events->numEvents <= 0) return received;

    const int32_t count = std::min(events->numEvents, kMaxEventsPerRecord);
    vst::VstEvent* const* slots = eventSlots(events);
    for (int32_t i = 0; i < count; ++i) {
        const vst::VstEvent* event = slots[i];
        if (event == nullptr || event->type != vst::kEventTypeMidi) continue;
        const auto* midi = reinterpret_cast<const vst::VstMidiEvent*>(event);
        // Kept unsigned because a status such as 0x90 is negative as a signed char and would fail
        // the range test below.
        const auto status = static_cast<uint8_t>(midi->midiData[0]);
        ReceivedMidiEvent item;
        item.deltaFrames = midi->deltaFrames;
        item.message.bytes = {status, static_cast<uint8_t>(midi->midiData[1]), static_cast<uint8_t>(midi->midiData[2])};
        // Byte count is a courtesy for printing; system messages are rare here
        // and keeping three bytes loses nothing.
        item.message.size =
            (status >= 0x80 && status < 0xF0) ? static_cast<uint8_t>(1 + channelMessageDataLength(status)) : 3;
        received.push_back(item);
    }
    return received;
}
