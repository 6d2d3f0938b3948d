/*
 * Creates a float WAV file, appends blocks of frames and finally rewrites the header with the real
 * sizes. The constructor writes a header for zero frames, writeFrames adds data behind it and
 * advances frames_, and close rewinds and writes the same 58 bytes again. frames_ is the sole
 * source of the sizes, so it must match what has reached the file. Failures are reported as
 * HostError.
 */
#include "wav_writer.h"

#include "host_error.h"

#include <cerrno>
#include <cstring>
#include <vector>

namespace {

// RIFF numbers are little-endian; storing byte by byte gives that order on any machine.
void storeU16(unsigned char* out, uint16_t value) {
    out[0] = static_cast<unsigned char>(value & 0xFF);
    out[1] = static_cast<unsigned char>(value >> 8);
}

void storeU32(unsigned char* out, uint32_t value) {
    for (int i = 0; i < 4; ++i) out[i] = static_cast<unsigned char>((value >> (8 * i)) & 0xFF);
}

void storeFloat(unsigned char* out, float value) {
    uint32_t bits = 0;
    // memcpy takes the bit pattern without breaking the aliasing rules a pointer cast would.
    std::memcpy(&bits, &value, sizeof bits);
    storeU32(out, bits);
}

constexpr uint32_t kBytesPerSample = 4;

}  // namespace

WavWriter::WavWriter(const std::string& path, uint32_t sampleRate, uint16_t channels)
    : path_(path), sampleRate_(sampleRate), channels_(channels) {
    // Checked before fopen, which would already have truncated an existing file. It also keeps the
    // divisor in maxFrames above zero.
    if (channels == 0) throw HostError("a WAV file needs at least one channel");
    file_ = std::fopen(path.c_str(), "wb");
    if (file_ == nullptr) throw HostError("cannot create WAV file '" + path + "': " + std::strerror(errno));
    writeHeader();
}

WavWriter::~WavWriter() {
    // Reached with an open file when close was not called or threw early; it releases the handle
    // without updating the header.
    if (file_ != nullptr) std::fclose(file_);
}

uint64_t WavWriter::maxFrames(uint16_t channels) {
    return (uint64_t{0xFFFFFFFFu} - kHeaderBytes) / (uint64_t{kBytesPerSample} * channels);
}

void WavWriter::put(const void* data, size_t size) {
    if (std::fwrite(data, 1, size, file_) != size)
        throw HostError("cannot write WAV file '" + path_ + "': " + std::strerror(errno));
}

void WavWriter::writeHeader() {
    // Computed in 64 bits; writeFrames keeps the total within 32, so the narrowing casts below
    // lose nothing.
    const uint64_t dataBytes = frames_ * channels_ * kBytesPerSample;
    const uint16_t blockAlign = static_cast<uint16_t>(channels_ * kBytesPerSample);
    unsigned char header[kHeaderBytes] = {};
    unsigned char* p = header;
    std::memcpy(p, "RIFF", 4);
    // The RIFF size leaves out its own 8-byte prefix: 3 stereo frames give 50 + 24 = 74.
    storeU32(p + 4, static_cast<uint32_t>(kHeaderBytes - 8 + dataBytes));
    std::memcpy(p + 8, "WAVE", 4);
    p += 12;
    // Non-PCM formats carry the 2-byte extension size, so the fmt body is 18.
    std::memcpy(p, "fmt ", 4);
    storeU32(p + 4, 18);
    storeU16(p + 8, kFormatIeeeFloat);
    storeU16(p + 10, channels_);
    storeU32(p + 12, sampleRate_);
    storeU32(p + 16, sampleRate_ * blockAlign);
    storeU16(p + 20, blockAlign);
    storeU16(p + 22, static_cast<uint16_t>(kBytesPerSample * 8));
    storeU16(p + 24, 0);
    p += 26;
    std::memcpy(p, "fact", 4);
    storeU32(p + 4, 4);
    // Counts frames, not single samples, so it does not grow with the channel count.
    storeU32(p + 8, static_cast<uint32_t>(frames_));
    p += 12;
    std::memcpy(p, "data", 4);
    storeU32(p + 4, static_cast<uint32_t>(dataBytes));
    put(header, sizeof header);
}

void WavWriter::writeFrames(const float* const* channels, uint32_t frames) {
    if (file_ == nullptr) throw HostError("WAV file '" + path_ + "' is already closed");
    // Tested before anything is written, so a refused block leaves file and count unchanged.
    if (frames_ + frames > maxFrames(channels_))
        throw HostError("WAV file '" + path_ + "' would exceed the 4 GiB RIFF limit");
    std::vector<unsigned char> interleaved(size_t{frames} * channels_ * kBytesPerSample);
    unsigned char* out = interleaved.data();
    // Two channels come out as left 0, right 0, left 1, right 1, each 4 bytes.
    for (uint32_t i = 0; i < frames; ++i)
        for (uint16_t c = 0; c < channels_; ++c, out += kBytesPerSample) storeFloat(out, channels[c][i]);
    if (!interleaved.empty()) put(interleaved.data(), interleaved.size());
    // Advanced only after put succeeded.
    frames_ += frames;
}

void WavWriter::close() {
    if (file_ == nullptr) return;
    if (std::fseek(file_, 0, SEEK_SET) != 0)
        throw HostError("cannot rewind WAV file '" + path_ + "': " + std::strerror(errno));
    // The header has a fixed length, so this overwrites the old one and stops exactly where the
    // samples begin.
    writeHeader();
    const int result = std::fclose(file_);
    // Cleared before the check, so the destructor cannot close the handle a second time when this
    // throws.
    file_ = nullptr;
    if (result != 0) throw HostError("cannot write WAV file '" + path_ + "': " + std::strerror(errno));
}
