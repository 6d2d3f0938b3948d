// Helpers shared by the tests: running the built vsthost, scratch files, and
// a builder for Standard MIDI Files so fixtures live in code.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct CommandResult {
    int exitCode = -1;
    bool crashed = false;  // ended by a signal
    std::string out;
    std::string err;
};

// Runs the vsthost under test with the given arguments; environment
// assignments ("NAME=value") are applied to that run only.
CommandResult runVsthost(const std::vector<std::string>& arguments, const std::vector<std::string>& environment = {});

std::vector<std::string> splitLines(const std::string& text);
// "key: value" lines; later keys win.
std::map<std::string, std::string> parseKeyValues(const std::string& text);

class ScratchDirectory {
public:
    ScratchDirectory();
    ~ScratchDirectory();
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;

    std::string path(const std::string& name) const { return directory_ + "/" + name; }

private:
    std::string directory_;
};

std::vector<unsigned char> readWholeFile(const std::string& path);
void writeWholeFile(const std::string& path, const std::vector<unsigned char>& bytes);

// --- Standard MIDI File fixtures -------------------------------------------

std::vector<unsigned char> encodeVariableLength(uint32_t value);

class TrackBuilder {
public:
    // Raw bytes after the delta time: a status and its data, or data alone
    // when relying on running status.
    TrackBuilder& event(uint32_t delta, const std::vector<unsigned char>& bytes);
    TrackBuilder& noteOn(uint32_t delta, uint8_t note, uint8_t velocity, uint8_t channel = 0);
    TrackBuilder& noteOff(uint32_t delta, uint8_t note, uint8_t channel = 0);
    TrackBuilder& controller(uint32_t delta, uint8_t number, uint8_t value, uint8_t channel = 0);
    TrackBuilder& meta(uint32_t delta, uint8_t type, const std::vector<unsigned char>& data);
    TrackBuilder& tempo(uint32_t delta, uint32_t microsecondsPerQuarter);
    TrackBuilder& sysex(uint32_t delta, const std::vector<unsigned char>& data, uint8_t kind = 0xF0);
    TrackBuilder& endOfTrack(uint32_t delta = 0);
    TrackBuilder& raw(const std::vector<unsigned char>& bytes);

    const std::vector<unsigned char>& body() const { return body_; }

private:
    std::vector<unsigned char> body_;
};

std::vector<unsigned char> chunk(const char* id, const std::vector<unsigned char>& body);
std::vector<unsigned char> headerChunk(uint16_t format, uint16_t tracks, uint16_t division);
// MThd plus one MTrk per track; the track count in the header is the real one.
std::vector<unsigned char> buildMidiFile(uint16_t format, uint16_t division, const std::vector<TrackBuilder>& tracks);

std::vector<unsigned char> operator+(std::vector<unsigned char> a, const std::vector<unsigned char>& b);
