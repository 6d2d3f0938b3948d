/*
 * Checks the MIDI file reader and the tempo map against files assembled in memory with
 * TrackBuilder, chunk and headerChunk. A typical test lays out a track, sends the finished bytes
 * through parse and compares ticks, seconds and message bytes with values worked out by hand.
 * Malformed files come from a table that pairs each byte sequence with a fragment of the expected
 * MidiFileError text. Later tests cut short or randomly corrupt one valid file, where the reader
 * has to throw MidiFileError or return well-formed events.
 */
#include "byte_reader.h"
#include "midi_file.h"
#include "tempo_map.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace {

MidiSequence parse(const std::vector<unsigned char>& bytes) {
    return parseMidiFile(bytes.data(), bytes.size());
}

// Copies only the first message.size bytes, so a program change compares as {0xC1, 5} without
// whatever follows in the message's storage.
std::vector<uint8_t> bytesOf(const TimedMidiEvent& event) {
    return std::vector<uint8_t>(event.message.bytes.begin(), event.message.bytes.begin() + event.message.size);
}

// Ticks per quarter note. At 60 BPM 96 ticks last exactly one second, which keeps the expected
// times below easy to derive.
constexpr uint16_t kPpq96 = 96;

TEST(MidiFile, RunningStatusRepeatsThePreviousStatus) {
    TrackBuilder track;
    // {64, 90} and {67, 80} carry no status byte and must reuse 0x90. 0xC1 then becomes the
    // running status, so the lone {7} is a complete message and not the first half of a note.
    track.noteOn(0, 60, 100).event(48, {64, 90}).event(48, {67, 80}).event(0, {0xC1, 5}).event(10, {7}).endOfTrack();
    const MidiSequence sequence = parse(buildMidiFile(0, kPpq96, {track}));

    ASSERT_EQ(sequence.events.size(), 5u);
    EXPECT_EQ(bytesOf(sequence.events[0]), (std::vector<uint8_t>{0x90, 60, 100}));
    EXPECT_EQ(bytesOf(sequence.events[1]), (std::vector<uint8_t>{0x90, 64, 90}));
    EXPECT_EQ(bytesOf(sequence.events[2]), (std::vector<uint8_t>{0x90, 67, 80}));
    // Program change carries one data byte, also under running status.
    EXPECT_EQ(bytesOf(sequence.events[3]), (std::vector<uint8_t>{0xC1, 5}));
    EXPECT_EQ(bytesOf(sequence.events[4]), (std::vector<uint8_t>{0xC1, 7}));
    // Deltas accumulate over the track: the five events fall on ticks 0, 48, 96, 96 and 106.
    EXPECT_EQ(sequence.events[1].tick, 48u);
    EXPECT_EQ(sequence.events[4].tick, 106u);
    // Default tempo 120 BPM: 96 ticks are half a second.
    EXPECT_DOUBLE_EQ(sequence.events[1].seconds, 0.25);
    EXPECT_DOUBLE_EQ(sequence.events[2].seconds, 0.5);
}

TEST(MidiFile, TempoChangesApplyFromTheirTickOn) {
    TrackBuilder track;
    track
        .tempo(0, 1000000)    // 60 BPM
        .noteOn(96, 60, 100)  // 1 s
        .tempo(0, 250000)     // 240 BPM from here; the note on this tick is unaffected
        .noteOff(96, 60)      // + 0.25 s
        .tempo(48, 500000)
        .noteOn(96, 62, 1)  // + 0.125 s + 0.5 s
        .endOfTrack(96);
    const MidiSequence sequence = parse(buildMidiFile(0, kPpq96, {track}));

    ASSERT_EQ(sequence.events.size(), 3u);
    EXPECT_DOUBLE_EQ(sequence.events[0].seconds, 1.0);
    EXPECT_DOUBLE_EQ(sequence.events[1].seconds, 1.25);
    EXPECT_DOUBLE_EQ(sequence.events[2].seconds, 1.875);
    // The end-of-track event lies 96 ticks after the last note at 500000 microseconds per quarter,
    // so the sequence ends at 1.875 + 0.5 s and not with its last event.
    EXPECT_DOUBLE_EQ(sequence.endSeconds, 2.375);
    // The default tempo adds no entry of its own; these are the three tempo events from the track.
    EXPECT_EQ(sequence.tempoChanges.size(), 3u);
}

TEST(MidiFile, FormatOneMergesTracksByTimeAndKeepsTrackOrderOnTies) {
    TrackBuilder conductor;
    conductor.meta(0, 0x03, {'T', 'e', 'm', 'p', 'o'}).tempo(0, 1000000).endOfTrack(500);
    TrackBuilder first;
    first.noteOn(0, 60, 10).noteOn(200, 61, 11).endOfTrack();
    TrackBuilder second;
    second.noteOn(100, 70, 20).noteOn(100, 71, 21).noteOn(50, 72, 22).endOfTrack();
    const MidiSequence sequence = parse(buildMidiFile(1, kPpq96, {conductor, first, second}));

    EXPECT_EQ(sequence.format, 1);
    EXPECT_EQ(sequence.trackCount, 3);
    std::vector<int> notes;
    std::vector<int> tracks;
    for (const TimedMidiEvent& event : sequence.events) {
        notes.push_back(event.message.data1());
        tracks.push_back(event.track);
    }
    // Track 1 has notes on ticks 0 and 200, track 2 on 100, 200 and 250. Both have one on tick
    // 200, where 61 must precede 71 because its track comes first in the file.
    EXPECT_EQ(notes, (std::vector<int>{60, 70, 61, 71, 72}));
    // Track numbers count from zero, and the conductor is track 0. It appears nowhere here because
    // tempo and meta events are not part of sequence.events.
    EXPECT_EQ(tracks, (std::vector<int>{1, 2, 1, 2, 2}));
    // The conductor track's tempo (60 BPM) times every track.
    EXPECT_DOUBLE_EQ(sequence.events[1].seconds, 100.0 / 96.0);
    EXPECT_DOUBLE_EQ(sequence.events[4].seconds, 250.0 / 96.0);
    // The conductor's end-of-track on tick 500 outlasts the last note on tick 250, so the latest
    // track end decides the length.
    EXPECT_DOUBLE_EQ(sequence.endSeconds, 500.0 / 96.0);
}

TEST(MidiFile, SysexAndMetaEventsAreSkippedWithoutLosingEvents) {
    TrackBuilder track;
    // Both sysex forms are covered: 0xF0 with its closing 0xF7 counted in the length, and the 0xF7
    // form, which holds arbitrary bytes. The text length of 300 is encoded as 0x82 0x2C, so a
    // reader that takes only one length byte would lose its place in the track.
    track.sysex(0, {0x7E, 0x7F, 0x09, 0x01, 0xF7})
        .noteOn(10, 60, 100)
        .sysex(0, {0x01, 0x02}, 0xF7)
        .meta(0, 0x01, std::vector<unsigned char>(300, 'x'))  // two-byte length
        .event(5, {61, 99})                                   // running status survives them
        .endOfTrack();
    const MidiSequence sequence = parse(buildMidiFile(0, kPpq96, {track}));

    ASSERT_EQ(sequence.events.size(), 2u);
    EXPECT_EQ(bytesOf(sequence.events[1]), (std::vector<uint8_t>{0x90, 61, 99}));
    // 10 + 5: the events skipped in between all have a delta of zero.
    EXPECT_EQ(sequence.events[1].tick, 15u);
    EXPECT_EQ(sequence.skippedSysex, 2u);
}

TEST(MidiFile, UnknownChunksAndBytesAfterEndOfTrackAreIgnored) {
    TrackBuilder track;
    track.noteOn(0, 60, 1).endOfTrack().raw({0x00, 0x90});  // garbage after the end
    // The header announces one track, so the XFIH chunk must not be counted as one. The two zero
    // bytes at the end are too few for another chunk header. Inside the track, reading on past the
    // end-of-track event would hit a note-on without data and fail as truncated.
    const std::vector<unsigned char> file = headerChunk(0, 1, kPpq96) + chunk("XFIH", {1, 2, 3}) +
                                            chunk("MTrk", track.body()) + std::vector<unsigned char>{0, 0};
    const MidiSequence sequence = parse(file);
    ASSERT_EQ(sequence.events.size(), 1u);
}

TEST(MidiFile, TrackWithoutEndOfTrackIsAccepted) {
    TrackBuilder track;
    track.noteOn(0, 60, 1).noteOff(96, 60);
    const MidiSequence sequence = parse(buildMidiFile(0, kPpq96, {track}));
    ASSERT_EQ(sequence.events.size(), 2u);
    // With no end-of-track event the last event sets the end: tick 96 at the default tempo is half
    // a second.
    EXPECT_DOUBLE_EQ(sequence.endSeconds, 0.5);
}

TEST(MidiFile, LongerHeaderIsAccepted) {
    TrackBuilder track;
    track.noteOn(0, 60, 1).endOfTrack();
    // The header body is 8 bytes instead of 6. The reader has to advance by the declared length,
    // or it would look for the next chunk at 0xAA 0xBB.
    const std::vector<unsigned char> file =
        chunk("MThd", {0, 0, 0, 1, 0, 96, 0xAA, 0xBB}) + chunk("MTrk", track.body());
    EXPECT_EQ(parse(file).events.size(), 1u);
}

TEST(MidiFile, VariableLengthDeltasUpToFourBytes) {
    TrackBuilder track;
    // These deltas sit on the encoding's boundaries: 0x80 is the smallest that needs two bytes,
    // 0x3FFF the largest that fits in two, and 0x0FFFFFFF the largest that fits in four.
    track.noteOn(0x80, 60, 1).noteOn(0x3FFF, 61, 1).noteOn(0x0FFFFFFF, 62, 1).endOfTrack();
    const MidiSequence sequence = parse(buildMidiFile(0, kPpq96, {track}));
    ASSERT_EQ(sequence.events.size(), 3u);
    EXPECT_EQ(sequence.events[0].tick, 0x80u);
    EXPECT_EQ(sequence.events[1].tick, 0x80u + 0x3FFFu);
    EXPECT_EQ(sequence.events[2].tick, 0x80u + 0x3FFFu + 0x0FFFFFFFu);
}

TEST(MidiFile, SmpteDivisionTimesInFramesAndIgnoresTempo) {
    TrackBuilder track;
    track.tempo(0, 1000000).noteOn(500, 60, 1).endOfTrack();
    // 25 frames per second, 40 ticks per frame: 1000 ticks a second.
    const uint16_t division = static_cast<uint16_t>((static_cast<uint8_t>(-25) << 8) | 40);
    const MidiSequence sequence = parse(buildMidiFile(0, division, {track}));
    ASSERT_EQ(sequence.events.size(), 1u);
    EXPECT_DOUBLE_EQ(sequence.events[0].seconds, 0.5);
}

TEST(TempoMap, LastOfSeveralChangesOnOneTickWins) {
    // The changes are passed out of tick order, yet the two on tick 100 must keep their relative
    // order. The first 100 ticks take 1 s; the next 50 take another second at 2000000, where the
    // losing 250000 would give 1.125 s in total.
    const TempoMap map(100, {{100, 250000}, {0, 1000000}, {100, 2000000}});
    EXPECT_DOUBLE_EQ(map.secondsAt(100), 1.0);
    EXPECT_DOUBLE_EQ(map.secondsAt(150), 2.0);
}

// One malformed file. The name also becomes part of the test's name, so it must be unique and
// consist of letters, digits or underscores. The messagePart has to occur somewhere in the error
// text.
struct BadFileCase {
    const char* name;
    std::vector<unsigned char> bytes;
    const char* messagePart;
};
// Test listings show the parameter; without this they would show raw bytes.
void PrintTo(const BadFileCase& c, std::ostream* out) {
    *out << c.name;
}

// Wraps the track bytes as they are, with no end-of-track event added, so a case can stop in the
// middle of an event.
std::vector<unsigned char> oneTrackFile(const std::vector<unsigned char>& trackBody, uint16_t division = kPpq96) {
    return headerChunk(0, 1, division) + chunk("MTrk", trackBody);
}

std::vector<BadFileCase> badFileCases() {
    const std::vector<unsigned char> goodTrack = TrackBuilder().noteOn(0, 60, 1).endOfTrack().body();
    std::vector<unsigned char> lyingTrackLength = oneTrackFile(goodTrack);
    // The header chunk takes 14 bytes (4 id, 4 length, 6 body), and offset 7 within the track
    // chunk is the lowest byte of its length. The good track is 8 bytes long, so the file now
    // claims 9 and ends one byte too early.
    lyingTrackLength[14 + 7] = static_cast<unsigned char>(lyingTrackLength[14 + 7] + 1);
    // Each case is meant to fail for the one reason its message names, so the rest of its bytes
    // stays valid up to that point. DeltaTooLong has four bytes with the continuation bit set,
    // which calls for a fifth. HugeSysexLength decodes to 0x0FFFFFFF with a single byte left, so
    // the length has to be compared with what remains before it is used.
    return {
        {"Empty", {}, "MThd"},
        {"NotMidi", {'R', 'I', 'F', 'F', 0, 0, 0, 4, 'W', 'A', 'V', 'E'}, "MThd"},
        {"ShortHeaderLength", chunk("MThd", {0, 0, 0, 1}) + chunk("MTrk", goodTrack), "MThd header of only 4"},
        {"HeaderCutShort", std::vector<unsigned char>{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0}, "truncated"},
        {"FormatTwo", headerChunk(2, 1, kPpq96) + chunk("MTrk", goodTrack), "format 2"},
        {"UnknownFormat", headerChunk(7, 1, kPpq96) + chunk("MTrk", goodTrack), "unknown format"},
        {"NoTracks", headerChunk(1, 0, kPpq96), "no tracks"},
        {"FormatZeroWithTwoTracks", headerChunk(0, 2, kPpq96) + chunk("MTrk", goodTrack) + chunk("MTrk", goodTrack),
         "format 0 with 2"},
        {"MissingTrack", headerChunk(1, 2, kPpq96) + chunk("MTrk", goodTrack), "announces 2 tracks"},
        {"TrackLengthBeyondFile", lyingTrackLength, "truncated chunk"},
        {"EventCutShort", oneTrackFile({0x00, 0x90, 60}), "truncated"},
        {"DeltaTooLong", oneTrackFile({0x81, 0x81, 0x81, 0x81, 0x01, 0x90, 60, 1}), "longer than 4 bytes"},
        {"DataWithoutStatus", oneTrackFile({0x00, 60, 1}), "no running status"},
        {"StatusInsideMessage", oneTrackFile({0x00, 0x90, 60, 0x80, 0x00, 0x80}), "status byte where a data byte"},
        {"MetaLongerThanTrack", oneTrackFile({0x00, 0xFF, 0x01, 0x20, 'a'}), "truncated meta"},
        {"SysexLongerThanTrack", oneTrackFile({0x00, 0xF0, 0x7F, 0x01}), "truncated sysex"},
        {"HugeSysexLength", oneTrackFile({0x00, 0xF0, 0xFF, 0xFF, 0xFF, 0x7F, 0x01}), "truncated sysex"},
        {"TempoOfWrongLength", oneTrackFile({0x00, 0xFF, 0x51, 0x02, 0x07, 0xA1}), "tempo event of length 2"},
        {"ZeroTempo", oneTrackFile({0x00, 0xFF, 0x51, 0x03, 0, 0, 0}), "tempo of zero"},
        {"ZeroDivision", oneTrackFile(goodTrack, 0), "division of zero"},
        {"UnknownSmpteRate", oneTrackFile(goodTrack, static_cast<uint16_t>((static_cast<uint8_t>(-23) << 8) | 4)),
         "SMPTE frame rate"},
        {"SmpteZeroTicksPerFrame", oneTrackFile(goodTrack, static_cast<uint16_t>(static_cast<uint8_t>(-25) << 8)),
         "zero ticks per frame"},
        {"SystemRealtimeStatus", oneTrackFile({0x00, 0xF8}), "invalid status"},
    };
}

class BadMidiFile : public ::testing::TestWithParam<BadFileCase> {};

TEST_P(BadMidiFile, IsRejectedWithAReason) {
    const BadFileCase& badCase = GetParam();
    try {
        parse(badCase.bytes);
        // Reached only if parse returns normally. An exception of another type is not caught below
        // and also fails the test.
        FAIL() << "accepted a bad file";
    } catch (const MidiFileError& error) {
        EXPECT_NE(std::string(error.what()).find(badCase.messagePart), std::string::npos) << error.what();
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, BadMidiFile, ::testing::ValuesIn(badFileCases()),
                         [](const ::testing::TestParamInfo<BadFileCase>& info) {
                             return std::string(info.param.name);
                         });

// A small valid file with many kinds of content: tempo, meta, sysex, a bare running-status note, a
// two-byte delta (200) and a three-byte one (0x4000). It ends exactly with the last end-of-track
// event, so no prefix of it is a complete file.
std::vector<unsigned char> richFile() {
    TrackBuilder conductor;
    conductor.tempo(0, 400000).meta(0, 0x03, {'c'}).endOfTrack(10);
    TrackBuilder notes;
    notes.sysex(0, {1, 2, 3, 0xF7}).noteOn(0, 60, 1).event(200, {62, 2}).controller(0x4000, 7, 100).endOfTrack();
    return buildMidiFile(1, 480, {conductor, notes});
}

TEST(MidiFile, EveryTruncationIsRejectedRatherThanMisread) {
    const std::vector<unsigned char> file = richFile();
    // Proves the uncut file is valid first; otherwise the loop could pass for the wrong reason.
    // The three events are two notes and one controller.
    ASSERT_EQ(parse(file).events.size(), 3u);
    for (size_t size = 0; size < file.size(); ++size) {
        const std::vector<unsigned char> prefix(file.begin(), file.begin() + static_cast<long>(size));
        EXPECT_THROW(parse(prefix), MidiFileError) << "prefix of " << size << " bytes";
    }
}

TEST(MidiFile, CorruptedBytesNeverCrashTheReader) {
    const std::vector<unsigned char> original = richFile();
    // The fixed seed makes each run repeat the same corruptions, so a failure can be reproduced.
    uint32_t state = 12345;
    const auto nextRandom = [&state] {
        state = state * 1103515245u + 12345u;
        // The lowest bits of this kind of generator repeat after very few steps, so they are
        // dropped before the value is reduced with a modulo.
        return state >> 8;
    };
    size_t accepted = 0;
    for (int round = 0; round < 3000; ++round) {
        std::vector<unsigned char> file = original;
        const int changes = 1 + static_cast<int>(nextRandom() % 4);
        for (int i = 0; i < changes; ++i) file[nextRandom() % file.size()] = static_cast<unsigned char>(nextRandom());
        try {
            const MidiSequence sequence = parse(file);
            for (const TimedMidiEvent& event : sequence.events) {
                // Whatever the damage, accepted events must be channel messages, with a status
                // from 0x80 to 0xEF; system and meta events never belong in the list.
                ASSERT_GE(event.message.status(), 0x80);
                ASSERT_LT(event.message.status(), 0xF0);
                ASSERT_GE(event.seconds, 0.0);
            }
            ++accepted;
        } catch (const MidiFileError&) {
        }
    }
    // Some corruptions only touch data bytes; if none are accepted the
    // reader is rejecting too much.
    EXPECT_GT(accepted, 0u);
}

TEST(MidiFile, ReadingAMissingFileIsAnError) {
    // The error is expected as HostError here, while malformed content is reported as
    // MidiFileError.
    EXPECT_THROW(readMidiFile("/nonexistent/dir/file.mid"), HostError);
}

}  // namespace
