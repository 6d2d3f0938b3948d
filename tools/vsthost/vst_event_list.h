// Building the VstEvents records handed to a plug-in, and reading the ones a
// plug-in hands back. VstEvents is variable length, so it cannot simply be a
// local struct; this keeps that memory trick in one place.
#pragma once

#include "midi_message.h"
#include "vst_abi.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class VstEventList {
public:
    void clear();
    void addMidi(const MidiMessage& message, int32_t deltaFrames);
    bool empty() const { return midiEvents_.empty(); }
    size_t size() const { return midiEvents_.size(); }

    // Stays valid until the list is next changed. VST requires the record to
    // outlive the following processReplacing call, so callers keep the list
    // alive across it.
    vst::VstEvents* get();

private:
    std::vector<vst::VstMidiEvent> midiEvents_;
    std::vector<intptr_t> storage_;  // intptr_t gives the record its alignment
};

struct ReceivedMidiEvent {
    int32_t deltaFrames = 0;
    MidiMessage message;
};

// Collects the MIDI events of a record a plug-in sent; other event types are
// skipped. Tolerates a null record, null slots and absurd counts, because the
// record comes from code under test.
std::vector<ReceivedMidiEvent> readMidiEvents(const vst::VstEvents* events);

// Where the pointer slots of a VstEvents record start. The declared two-slot
// array is only a minimum, so indexing it directly past 1 would be out of
// bounds as far as the compiler knows.
inline vst::VstEvent* const* eventSlots(const vst::VstEvents* events) {
    return reinterpret_cast<vst::VstEvent* const*>(reinterpret_cast<const unsigned char*>(events) +
                                                   offsetof(vst::VstEvents, events));
}
inline vst::VstEvent** eventSlots(vst::VstEvents* events) {
    return reinterpret_cast<vst::VstEvent**>(reinterpret_cast<unsigned char*>(events) +
                                             offsetof(vst::VstEvents, events));
}
