/*
 * Writes small WAV files into a scratch directory, reads them back whole and checks the bytes
 * against the values the header and samples must hold. writeStereo produces a file through
 * WavWriter, findChunk locates a chunk's body, and the small decoders turn bytes at an offset into
 * integers, ids or floats. A normal render, an empty one, a path that cannot be created and the
 * frame limit are covered. The writer has to be closed before the file is read, because closing is
 * what puts the final sizes in the header.
 */
#include "host_error.h"
#include "test_support.h"
#include "wav_writer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

uint32_t u32At(const std::vector<unsigned char>& bytes, size_t offset) {
    // Assembled lowest byte first, as RIFF stores it, so the result does not depend on the
    // machine's byte order. at() throws on a truncated file, which fails the test instead of
    // reading past the end.
    return uint32_t{bytes.at(offset)} | uint32_t{bytes.at(offset + 1)} << 8 | uint32_t{bytes.at(offset + 2)} << 16 |
           uint32_t{bytes.at(offset + 3)} << 24;
}

uint16_t u16At(const std::vector<unsigned char>& bytes, size_t offset) {
    return static_cast<uint16_t>(bytes.at(offset) | bytes.at(offset + 1) << 8);
}

std::string idAt(const std::vector<unsigned char>& bytes, size_t offset) {
    // The id has no terminator, hence the explicit length; four bytes must exist from offset on.
    return std::string(reinterpret_cast<const char*>(&bytes.at(offset)), 4);
}

float floatAt(const std::vector<unsigned char>& bytes, size_t offset) {
    const uint32_t bits = u32At(bytes, offset);
    float value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Walks the RIFF chunks the way a reader would, rather than trusting fixed
// offsets, and returns the offset of a chunk's body.
size_t findChunk(const std::vector<unsigned char>& bytes, const std::string& id) {
    // Chunks start after the 12 bytes of "RIFF", size and "WAVE"; a chunk header needs 8 more
    // bytes to be readable.
    for (size_t offset = 12; offset + 8 <= bytes.size();) {
        const uint32_t size = u32At(bytes, offset + 4);
        if (idAt(bytes, offset) == id) return offset + 8;
        // RIFF pads odd-sized bodies to an even offset: a size of 3 advances by 8 + 3 + 1 = 12.
        offset += 8 + size + (size & 1);
    }
    return std::string::npos;
}

std::vector<unsigned char> writeStereo(const std::string& path, uint32_t rate, const std::vector<float>& left,
                                       const std::vector<float>& right) {
    {
        WavWriter writer(path, rate, 2);
        // Three frames split into calls of 1 and 2; an empty render makes two calls with 0 frames.
        const float* channels[2] = {left.data(), right.data()};
        // Two calls, to check the frames append rather than overwrite.
        const auto half = static_cast<uint32_t>(left.size() / 2);
        writer.writeFrames(channels, half);
        const float* rest[2] = {left.data() + half, right.data() + half};
        writer.writeFrames(rest, static_cast<uint32_t>(left.size()) - half);
        EXPECT_EQ(writer.framesWritten(), left.size());
        writer.close();
    }
    return readWholeFile(path);
}

TEST(WavWriter, WritesAFloatStereoHeaderThatReadersUnderstand) {
    ScratchDirectory scratch;
    const std::vector<float> left = {0.0f, 0.5f, -1.0f};
    const std::vector<float> right = {0.25f, -0.25f, 1.0f};
    const std::vector<unsigned char> file = writeStereo(scratch.path("a.wav"), 48000, left, right);

    // 58 header bytes plus 24 sample bytes give 82, so the RIFF size checked below is 74.
    ASSERT_EQ(file.size(), WavWriter::kHeaderBytes + 3 * 2 * 4);
    EXPECT_EQ(idAt(file, 0), "RIFF");
    EXPECT_EQ(u32At(file, 4), file.size() - 8);
    EXPECT_EQ(idAt(file, 8), "WAVE");

    const size_t fmt = findChunk(file, "fmt ");
    ASSERT_NE(fmt, std::string::npos);
    // findChunk returns the body, so the chunk's size field lies 4 bytes before it.
    EXPECT_EQ(u32At(file, fmt - 4), 18u);
    EXPECT_EQ(u16At(file, fmt), 3);  // IEEE float
    EXPECT_EQ(u16At(file, fmt + 2), 2);
    EXPECT_EQ(u32At(file, fmt + 4), 48000u);
    EXPECT_EQ(u32At(file, fmt + 8), 48000u * 8u);
    EXPECT_EQ(u16At(file, fmt + 12), 8);
    EXPECT_EQ(u16At(file, fmt + 14), 32);
    EXPECT_EQ(u16At(file, fmt + 16), 0);

    const size_t fact = findChunk(file, "fact");
    ASSERT_NE(fact, std::string::npos);
    EXPECT_EQ(u32At(file, fact), 3u);

    const size_t data = findChunk(file, "data");
    ASSERT_NE(data, std::string::npos);
    EXPECT_EQ(u32At(file, data - 4), 3u * 8u);
    // Each frame takes 8 bytes, left sample then right. Exact comparison is right here because the
    // float bits are stored unconverted.
    for (size_t i = 0; i < left.size(); ++i) {
        EXPECT_EQ(floatAt(file, data + i * 8), left[i]) << "frame " << i;
        EXPECT_EQ(floatAt(file, data + i * 8 + 4), right[i]) << "frame " << i;
    }
}

TEST(WavWriter, EmptyRenderStillGivesAValidFile) {
    ScratchDirectory scratch;
    const std::vector<unsigned char> file = writeStereo(scratch.path("empty.wav"), 44100, {}, {});
    ASSERT_EQ(file.size(), WavWriter::kHeaderBytes);
    EXPECT_EQ(u32At(file, 4), file.size() - 8);
    EXPECT_EQ(u32At(file, findChunk(file, "data") - 4), 0u);
}

TEST(WavWriter, UnwritablePathIsAnError) {
    // Opening for writing does not create missing directories, so the constructor itself has to
    // throw.
    EXPECT_THROW(WavWriter("/nonexistent/dir/out.wav", 44100, 2), HostError);
}

TEST(WavWriter, RiffSizeLimitLeavesRoomForTheHeader) {
    // With 8-byte frames the limit is 536870904: that file ends at 4294967290 bytes, and one more
    // frame would pass 4294967295.
    EXPECT_LE(WavWriter::maxFrames(2) * 8 + WavWriter::kHeaderBytes, 0xFFFFFFFFull);
    EXPECT_GT((WavWriter::maxFrames(2) + 1) * 8 + WavWriter::kHeaderBytes, 0xFFFFFFFFull);
}

}  // namespace
