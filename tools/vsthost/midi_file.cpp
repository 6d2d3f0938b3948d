/*
 * Turns a Standard MIDI File of format 0 or 1 into one list of channel messages in time order,
 * with times in seconds. parseMidiFile() checks the header and gives each MTrk chunk to a
 * TrackParser, which records absolute ticks and adds tempo changes to a list shared by all tracks.
 * Seconds can be worked out only after the last track, since a tempo change in one track applies
 * to the others too. Malformed input ends in a MidiFileError.
 */
#include "midi_file.h"

#include "byte_reader.h"
#include "file_io.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint8_t kMetaEvent = 0xFF;
constexpr uint8_t kSysexStart = 0xF0;
constexpr uint8_t kSysexContinuation = 0xF7;
constexpr uint8_t kMetaEndOfTrack = 0x2F;
constexpr uint8_t kMetaTempo = 0x51;

struct ParsedTrack {
    std::vector<TimedMidiEvent> events;
    uint64_t endTick = 0;
};

bool chunkIdIs(const uint8_t* id, const char* expected) {
    return std::memcmp(id, expected, 4) == 0;
}

std::string offsetText(const ByteReader& reader) {
    return " at offset " + std::to_string(reader.fileOffset());
}

class TrackParser {
public:
    // The reader is a copy limited to one chunk. The two references point into the caller's
    // sequence, which must outlive the parser, and collect results across tracks.
    TrackParser(ByteReader reader, int trackIndex, std::vector<TempoChange>& tempoChanges, size_t& skippedSysex)
        : reader_(reader), trackIndex_(trackIndex), tempoChanges_(tempoChanges), skippedSysex_(skippedSysex) {}

    ParsedTrack parse() {
        // A track that simply stops at its chunk end without an end-of-track
        // meta event is tolerated: real files do that and nothing is lost.
        while (!reader_.atEnd()) {
            // Delta times add up over every kind of event, including the meta and sysex events
            // that are not stored.
            tick_ += reader_.readVariableLength();
            // Anything after the end-of-track event is left unread; the outer reader is already
            // past the whole chunk.
            if (!parseEvent()) break;
        }
        // Includes the delta before the end-of-track event, so silence after the last note counts
        // towards the length.
        track_.endTick = tick_;
        return std::move(track_);
    }

private:
    // Returns false once the end-of-track meta event has been read.
    bool parseEvent() {
        // Only peeked at, because under running status this byte is already the first data byte.
        // In 90 3C 64, then delta 00 and 3E 64, the second event starts with 3E, so it takes
        // status 90 and 3E stays in the reader.
        uint8_t status = reader_.peekU8();
        if (status < 0x80) {
            if (runningStatus_ == 0)
                throw MidiFileError("data byte without a status (no running status)" + offsetText(reader_));
            status = runningStatus_;
        } else {
            reader_.readU8();
        }

        if (status == kMetaEvent) return parseMeta();
        if (status == kSysexStart || status == kSysexContinuation) {
            const uint32_t length = reader_.readVariableLength();
            reader_.skip(length, "sysex data");
            // Counts packets, not messages: a sysex split into an F0 part and an F7 continuation
            // adds 2.
            ++skippedSysex_;
            return true;
        }
        if (status >= 0xF0) throw MidiFileError("invalid status byte " + std::to_string(status) + offsetText(reader_));

        // Meta and sysex events have returned by now, so only channel statuses (0x80 to 0xEF) are
        // remembered.
        runningStatus_ = status;
        MidiMessage message;
        message.bytes[0] = status;
        // Status plus data bytes: 3 for a note-on, 2 for a program change.
        message.size = static_cast<uint8_t>(1 + channelMessageDataLength(status));
        for (uint8_t i = 1; i < message.size; ++i) {
            const uint8_t data = reader_.readU8();
            if (data >= 0x80) throw MidiFileError("status byte where a data byte belongs" + offsetText(reader_));
            message.bytes[i] = data;
        }
        // The seconds stay 0.0 until parseMidiFile() has the complete tempo map.
        track_.events.push_back({tick_, 0.0, trackIndex_, message});
        return true;
    }

    bool parseMeta() {
        const uint8_t type = reader_.readU8();
        const uint32_t length = reader_.readVariableLength();
        // The body is consumed before the type is looked at, so meta events of other types are
        // skipped just by returning true.
        const uint8_t* data = reader_.readBytes(length, "meta event");
        if (type == kMetaEndOfTrack) return false;
        if (type == kMetaTempo) {
            if (length != 3)
                throw MidiFileError("tempo event of length " + std::to_string(length) + offsetText(reader_));
            // A 24-bit big-endian number: 07 A1 20 is 500000 microseconds per quarter note, or 120
            // beats per minute.
            const uint32_t micros = (uint32_t{data[0]} << 16) | (uint32_t{data[1]} << 8) | data[2];
            if (micros == 0) throw MidiFileError("tempo of zero microseconds per quarter" + offsetText(reader_));
            tempoChanges_.push_back({tick_, micros});
        }
        return true;
    }

    ByteReader reader_;
    int trackIndex_;
    std::vector<TempoChange>& tempoChanges_;
    size_t& skippedSysex_;
    ParsedTrack track_;
    uint64_t tick_ = 0;
    // Deliberately kept across meta and sysex events: valid files never rely
    // on it being cancelled, and some writers omit the status after them.
    uint8_t runningStatus_ = 0;
};

}  // namespace

MidiSequence parseMidiFile(const uint8_t* data, size_t size) {
    ByteReader file(data, size);
    // The size is tested first, so shorter input is reported as a missing header instead of a
    // failed read.
    if (size < 4 || !chunkIdIs(file.readBytes(4, "header"), "MThd")) throw MidiFileError("no MThd header");
    const uint32_t headerLength = file.readU32BigEndian();
    if (headerLength < 6) throw MidiFileError("MThd header of only " + std::to_string(headerLength) + " bytes");
    // Takes the announced length, so extra bytes in a header longer than 6 are passed over. The 8
    // is the offset of the header's body, after the id and length, and keeps error offsets
    // relative to the file.
    ByteReader header(file.readBytes(headerLength, "MThd header"), headerLength, 8);

    MidiSequence sequence;
    sequence.format = header.readU16BigEndian();
    sequence.trackCount = header.readU16BigEndian();
    sequence.division = header.readU16BigEndian();
    if (sequence.format == 2) throw MidiFileError("format 2 (independent sequences) is not supported");
    if (sequence.format > 2) throw MidiFileError("unknown format " + std::to_string(sequence.format));
    if (sequence.trackCount == 0) throw MidiFileError("no tracks");
    if (sequence.format == 0 && sequence.trackCount != 1)
        throw MidiFileError("format 0 with " + std::to_string(sequence.trackCount) + " tracks");

    std::vector<ParsedTrack> tracks;
    // Counts only MTrk chunks, so skipped chunks use up neither the announced count nor a track
    // index. Whatever follows the last announced track is not read.
    while (static_cast<int>(tracks.size()) < sequence.trackCount) {
        if (file.atEnd())
            throw MidiFileError("header announces " + std::to_string(sequence.trackCount) + " tracks, file has " +
                                std::to_string(tracks.size()));
        const uint8_t* id = file.readBytes(4, "chunk header");
        const uint32_t length = file.readU32BigEndian();
        const size_t bodyOffset = file.fileOffset();
        const uint8_t* body = file.readBytes(length, "chunk");
        // Unknown chunk types are skipped, as the format asks of readers.
        if (!chunkIdIs(id, "MTrk")) continue;
        TrackParser parser(ByteReader(body, length, bodyOffset), static_cast<int>(tracks.size()), sequence.tempoChanges,
                           sequence.skippedSysex);
        tracks.push_back(parser.parse());
    }

    const TempoMap tempoMap(sequence.division, sequence.tempoChanges);
    uint64_t endTick = 0;
    for (ParsedTrack& track : tracks) {
        endTick = std::max(endTick, track.endTick);
        sequence.events.insert(sequence.events.end(), track.events.begin(), track.events.end());
    }
    // Has to be stable: events on the same tick keep their order within a track, and lower tracks
    // come first. A note-off followed by a note-on of the same key at tick 480 would otherwise be
    // free to swap, cutting the new note.
    std::stable_sort(sequence.events.begin(), sequence.events.end(),
                     [](const TimedMidiEvent& a, const TimedMidiEvent& b) { return a.tick < b.tick; });
    // With a division of 480 and a steady 500000 microseconds per quarter, tick 960 lands at 1.0
    // seconds.
    for (TimedMidiEvent& event : sequence.events) event.seconds = tempoMap.secondsAt(event.tick);
    sequence.endSeconds = tempoMap.secondsAt(endTick);
    return sequence;
}

MidiSequence readMidiFile(const std::string& path) {
    const std::vector<unsigned char> bytes = readBinaryFile(path, kMaxMidiFileBytes, "MIDI file");
    return parseMidiFile(bytes.data(), bytes.size());
}
