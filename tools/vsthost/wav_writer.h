// Streams interleaved 32-bit float samples into a RIFF/WAVE file. The sizes
// in the headers are only known at the end, so close() goes back and fills
// them in; a file never closed keeps zero sizes and reads as empty.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

class WavWriter {
public:
    static constexpr uint16_t kFormatIeeeFloat = 3;
    static constexpr uint32_t kHeaderBytes = 58;  // RIFF + fmt (18-byte body) + fact + data headers

    WavWriter(const std::string& path, uint32_t sampleRate, uint16_t channels);
    ~WavWriter();
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;

    // Planar in, interleaved out: channels[c][i] for each of the file's channels.
    void writeFrames(const float* const* channels, uint32_t frames);
    void close();

    uint64_t framesWritten() const { return frames_; }

    // The largest frame count whose data still fits RIFF's 32-bit sizes.
    static uint64_t maxFrames(uint16_t channels);

private:
    void writeHeader();
    void put(const void* data, size_t size);

    std::string path_;
    std::FILE* file_ = nullptr;
    uint32_t sampleRate_;
    uint16_t channels_;
    uint64_t frames_ = 0;
};
