/*
 * Runs the vsthost executable through the shell and captures its output, manages temporary files
 * and assembles MIDI files byte by byte. The TrackBuilder methods append to one body and return
 * the builder, so calls chain in file order; apart from raw, they all end up in event, which
 * writes the delta time first. The finished body is then wrapped by chunk, which adds the id and
 * length, and buildMidiFile puts a header in front of the tracks.
 */
#include "test_support.h"

#include <sys/wait.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

namespace {

// Within single quotes the shell treats everything literally except the quote itself, so each one
// closes the string, adds an escaped quote and reopens it: it's becomes 'it'\''s'.
std::string shellQuoted(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) {
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    return quoted + "'";
}

// A file that cannot be opened gives an empty string, not an error.
std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

CommandResult runVsthost(const std::vector<std::string>& arguments, const std::vector<std::string>& environment) {
    // Must live until stderr has been read back below, since its destructor deletes the directory.
    ScratchDirectory scratch;
    const std::string errPath = scratch.path("stderr.txt");
    std::string command = "env";
    for (const std::string& assignment : environment) command += " " + shellQuoted(assignment);
    command += " " + shellQuoted(VSTHOST_EXECUTABLE);
    for (const std::string& argument : arguments) command += " " + shellQuoted(argument);
    // The pipe from popen carries only stdout, so stderr goes to a file, which also keeps the two
    // apart. With stdin from /dev/null the program cannot wait for input.
    command += " </dev/null 2>" + shellQuoted(errPath);

    CommandResult result;
    std::FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) throw std::runtime_error("popen failed");
    char buffer[4096];
    size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) result.out.append(buffer, got);
    // Output has been read to its end by now, so the child is not cut off while writing. pclose
    // waits for it and returns its wait status.
    const int status = pclose(pipe);
    // env passes a signal death on as 128 + signal through the shell.
    if (WIFSIGNALED(status)) {
        // Here the shell itself was ended by a signal, so there is no exit code and exitCode stays
        // -1.
        result.crashed = true;
    } else if (WIFEXITED(status)) {
        result.exitCode = WEXITSTATUS(status);
        // A segmentation fault (signal 11) arrives as 139, for example. The program's own exit
        // codes must stay at 128 or below, or they would count as a crash.
        result.crashed = result.exitCode > 128;
    }
    result.err = slurp(errPath);
    return result;
}

// A final newline adds no empty line, but blank lines in between are kept: "a\n\nb\n" gives "a",
// "" and "b".
std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::map<std::string, std::string> parseKeyValues(const std::string& text) {
    std::map<std::string, std::string> values;
    for (const std::string& line : splitLines(text)) {
        // Splits at the first ": " only, so a value may contain it again: "name: a: b" maps name
        // to "a: b". Lines without the separator are ignored.
        const size_t colon = line.find(": ");
        if (colon != std::string::npos) values[line.substr(0, colon)] = line.substr(colon + 2);
    }
    return values;
}

ScratchDirectory::ScratchDirectory() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/vsthost_test_XXXXXX";
    // mkdtemp replaces the six X characters in place, so it needs the string's own writable
    // buffer, and pattern holds the real path afterwards.
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    directory_ = pattern;
}

ScratchDirectory::~ScratchDirectory() {
    const std::string command = "rm -rf " + shellQuoted(directory_);
    // A failed removal is only reported, because an exception leaving a destructor would end the
    // whole test program.
    if (std::system(command.c_str()) != 0) std::fprintf(stderr, "could not remove %s\n", directory_.c_str());
}

std::vector<unsigned char> readWholeFile(const std::string& path) {
    const std::string text = slurp(path);
    return std::vector<unsigned char>(text.begin(), text.end());
}

void writeWholeFile(const std::string& path, const std::vector<unsigned char>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A failed open leaves the stream in an error state, so this check covers that as well as a
    // failed write.
    if (!out) throw std::runtime_error("cannot write " + path);
}

// Collects groups of seven bits from the lowest up, then reverses them, so that every byte except
// the last has its top bit set. 200 gives 0x48, then 0x81, and is returned as 0x81 0x48; zero
// still yields one byte.
std::vector<unsigned char> encodeVariableLength(uint32_t value) {
    std::vector<unsigned char> reversed{static_cast<unsigned char>(value & 0x7F)};
    while ((value >>= 7) != 0) reversed.push_back(static_cast<unsigned char>(0x80 | (value & 0x7F)));
    return std::vector<unsigned char>(reversed.rbegin(), reversed.rend());
}

TrackBuilder& TrackBuilder::event(uint32_t delta, const std::vector<unsigned char>& bytes) {
    body_ = body_ + encodeVariableLength(delta) + bytes;
    return *this;
}

TrackBuilder& TrackBuilder::noteOn(uint32_t delta, uint8_t note, uint8_t velocity, uint8_t channel) {
    // The channel is merged into the low four bits, so it must lie between 0 and 15 or it would
    // alter the message type.
    return event(delta, {static_cast<unsigned char>(0x90 | channel), note, velocity});
}

TrackBuilder& TrackBuilder::noteOff(uint32_t delta, uint8_t note, uint8_t channel) {
    return event(delta, {static_cast<unsigned char>(0x80 | channel), note, 0});
}

TrackBuilder& TrackBuilder::controller(uint32_t delta, uint8_t number, uint8_t value, uint8_t channel) {
    return event(delta, {static_cast<unsigned char>(0xB0 | channel), number, value});
}

TrackBuilder& TrackBuilder::meta(uint32_t delta, uint8_t type, const std::vector<unsigned char>& data) {
    return event(delta, std::vector<unsigned char>{0xFF, type} +
                            encodeVariableLength(static_cast<uint32_t>(data.size())) + data);
}

TrackBuilder& TrackBuilder::tempo(uint32_t delta, uint32_t microsecondsPerQuarter) {
    // The value is stored as three bytes, highest first: 500000 becomes 0x07 0xA1 0x20. Anything
    // above 0xFFFFFF loses its upper bits.
    return meta(
        delta, 0x51,
        {static_cast<unsigned char>(microsecondsPerQuarter >> 16),
         static_cast<unsigned char>(microsecondsPerQuarter >> 8), static_cast<unsigned char>(microsecondsPerQuarter)});
}

TrackBuilder& TrackBuilder::sysex(uint32_t delta, const std::vector<unsigned char>& data, uint8_t kind) {
    // The data is written unchanged and only its length is added, so a closing 0xF7 has to be part
    // of what the caller passes.
    return event(delta,
                 std::vector<unsigned char>{kind} + encodeVariableLength(static_cast<uint32_t>(data.size())) + data);
}

TrackBuilder& TrackBuilder::endOfTrack(uint32_t delta) {
    return meta(delta, 0x2F, {});
}

TrackBuilder& TrackBuilder::raw(const std::vector<unsigned char>& bytes) {
    // No delta time is written, which allows bytes that do not form an event.
    body_ = body_ + bytes;
    return *this;
}

std::vector<unsigned char> chunk(const char* id, const std::vector<unsigned char>& body) {
    const auto size = static_cast<uint32_t>(body.size());
    // Exactly four characters are read from id, so it must have at least that many. The length
    // that follows is written highest byte first and does not count these eight bytes.
    std::vector<unsigned char> bytes(id, id + 4);
    for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(static_cast<unsigned char>(size >> shift));
    return bytes + body;
}

std::vector<unsigned char> headerChunk(uint16_t format, uint16_t tracks, uint16_t division) {
    return chunk("MThd", {static_cast<unsigned char>(format >> 8), static_cast<unsigned char>(format),
                          static_cast<unsigned char>(tracks >> 8), static_cast<unsigned char>(tracks),
                          static_cast<unsigned char>(division >> 8), static_cast<unsigned char>(division)});
}

std::vector<unsigned char> buildMidiFile(uint16_t format, uint16_t division, const std::vector<TrackBuilder>& tracks) {
    std::vector<unsigned char> file = headerChunk(format, static_cast<uint16_t>(tracks.size()), division);
    for (const TrackBuilder& track : tracks) file = file + chunk("MTrk", track.body());
    return file;
}

// Taking the left side by value gives a copy to extend, so body_ = body_ + bytes works and
// temporaries in a chain are moved along.
std::vector<unsigned char> operator+(std::vector<unsigned char> a, const std::vector<unsigned char>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
