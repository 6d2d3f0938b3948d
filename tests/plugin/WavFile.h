/*
 * Loads the whole file into memory, walks its RIFF chunks and splits the interleaved samples of
 * the first data chunk into two channels of equal length.
 */
#pragma once

// Reads the 32-bit float stereo WAV files our test host writes.

#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace testing_support
{

struct StereoWav
{
    int sampleRate = 0;
    std::vector<float> left, right;
};

// On false, `wav` may already hold the sample rate from a "fmt " chunk, but its channels are
// untouched.
inline bool readFloatWav (const std::string& path, StereoWav& wav)
{
    std::ifstream file (path, std::ios::binary);
    std::vector<char> bytes ((std::istreambuf_iterator<char> (file)), std::istreambuf_iterator<char>());
    if (bytes.size() < 12 || std::memcmp (bytes.data(), "RIFF", 4) != 0 || std::memcmp (bytes.data() + 8, "WAVE", 4) != 0)
        return false;

    // Chunk fields are copied out with memcpy, as `at` need not be aligned for the type.
    const auto u32 = [&] (std::size_t at) {
        std::uint32_t v;
        std::memcpy (&v, bytes.data() + at, 4);
        return v;
    };
    const auto u16 = [&] (std::size_t at) {
        std::uint16_t v;
        std::memcpy (&v, bytes.data() + at, 2);
        return v;
    };

    int channels = 0, bits = 0, format = 0;
    for (std::size_t at = 12; at + 8 <= bytes.size();)
    {
        const std::uint32_t size = u32 (at + 4);
        const std::size_t body = at + 8;
        // A chunk that claims more bytes than the file holds fails here, so the copies below stay
        // inside `bytes`.
        if (body + size > bytes.size())
            return false;
        if (std::memcmp (bytes.data() + at, "fmt ", 4) == 0 && size >= 16)
        {
            format = u16 (body);
            channels = u16 (body + 2);
            wav.sampleRate = (int) u32 (body + 4);
            bits = u16 (body + 14);
        }
        else if (std::memcmp (bytes.data() + at, "data", 4) == 0)
        {
            // The zeros set above also fail here, so "fmt " has to come before "data". Format 3 is
            // IEEE float.
            if (format != 3 || bits != 32 || channels != 2)
                return false;
            // Two 4-byte samples a frame: 800 bytes give 100 frames.
            const std::size_t frames = size / 8;
            wav.left.resize (frames);
            wav.right.resize (frames);
            for (std::size_t i = 0; i < frames; ++i)
            {
                std::memcpy (&wav.left[i], bytes.data() + body + 8 * i, 4);
                std::memcpy (&wav.right[i], bytes.data() + body + 8 * i + 4, 4);
            }
            return true;
        }
        // Chunks are padded to even length: a 5-byte body at 20 puts the next header at 26.
        at = body + size + (size & 1);
    }
    return false;
}

} // namespace testing_support
