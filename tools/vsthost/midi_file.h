// Standard MIDI File reader (formats 0 and 1). The file is untrusted input:
// anything malformed or truncated is rejected with MidiFileError.
#pragma once

#include "midi_message.h"
#include "tempo_map.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct TimedMidiEvent {
    uint64_t tick = 0;
    double seconds = 0.0;
    int track = 0;
    MidiMessage message;
};

struct MidiSequence {
    int format = 0;
    int trackCount = 0;
    uint16_t division = 0;
    // Channel messages of all tracks merged by time; events on the same tick
    // keep track order, then file order.
    std::vector<TimedMidiEvent> events;
    std::vector<TempoChange> tempoChanges;
    double endSeconds = 0.0;  // where the longest track ends, end-of-track meta included
    size_t skippedSysex = 0;
};

constexpr size_t kMaxMidiFileBytes = 64u * 1024u * 1024u;

MidiSequence parseMidiFile(const uint8_t* data, size_t size);
MidiSequence readMidiFile(const std::string& path);
