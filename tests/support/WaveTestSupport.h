/*
 * Builds RIFF-style files in memory from the inside out. The put functions append little-endian
 * fields to a byte vector, chunk puts an id and a size in front of a finished body, and list and
 * riff wrap joined chunks behind a four-letter type. Each builder returns its own vector, so a
 * caller joins sibling chunks with append before wrapping them.
 */
#pragma once

// Byte images of WAV and SoundFont files, built in code for the wave tests.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace wavetest
{

using Bytes = std::vector<std::uint8_t>;

inline void put16 (Bytes& b, std::uint32_t v)
{
    b.push_back (static_cast<std::uint8_t> (v & 0xFF));
    b.push_back (static_cast<std::uint8_t> ((v >> 8) & 0xFF));
}

inline void put32 (Bytes& b, std::uint32_t v)
{
    // Low half first: 0x00010002 becomes the bytes 02 00 01 00.
    put16 (b, v & 0xFFFF);
    put16 (b, v >> 16);
}

inline void putId (Bytes& b, const char* id)
{
    // Exactly four characters are copied and no terminating zero, so a shorter id has to be padded
    // with spaces, as "fmt " is.
    b.insert (b.end(), id, id + 4);
}

inline void append (Bytes& b, const Bytes& more)
{
    b.insert (b.end(), more.begin(), more.end());
}

// A chunk with its pad byte when the size is odd.
inline Bytes chunk (const char* id, const Bytes& body)
{
    Bytes b;
    putId (b, id);
    // The size leaves out the pad byte: a 3-byte body is recorded as 3 but the chunk takes 12
    // bytes. An enclosing chunk does count that pad, as part of its own body.
    put32 (b, static_cast<std::uint32_t> (body.size()));
    append (b, body);
    if (body.size() & 1)
        b.push_back (0);
    return b;
}

inline Bytes list (const char* type, const Bytes& chunks)
{
    Bytes body;
    putId (body, type);
    append (body, chunks);
    return chunk ("LIST", body);
}

inline Bytes riff (const char* form, const Bytes& chunks)
{
    Bytes body;
    putId (body, form);
    append (body, chunks);
    return chunk ("RIFF", body);
}

inline Bytes fmt (std::uint32_t channels, std::uint32_t rate, std::uint32_t bits = 16, std::uint32_t tag = 1)
{
    Bytes b;
    put16 (b, tag);
    put16 (b, channels);
    put32 (b, rate);
    // Bytes per second, then bytes per frame: 44100 Hz, 2 channels and 16 bits give 176400 and 4.
    put32 (b, rate * channels * bits / 8);
    put16 (b, channels * bits / 8);
    put16 (b, bits);
    return chunk ("fmt ", b);
}

inline Bytes pcm (const std::vector<std::int16_t>& values)
{
    Bytes b;
    for (std::int16_t v : values)
        put16 (b, static_cast<std::uint16_t> (v));
    return b;
}

inline Bytes dataChunk (const std::vector<std::int16_t>& values)
{
    return chunk ("data", pcm (values));
}

struct Loop
{
    std::uint32_t start;
    std::uint32_t end;  // inclusive, as in the file
};

inline Bytes smpl (std::uint32_t unityNote, std::uint32_t pitchFraction, std::initializer_list<Loop> loops)
{
    Bytes b;
    put32 (b, 0);           // manufacturer
    put32 (b, 0);           // product
    put32 (b, 22675);       // sample period
    put32 (b, unityNote);
    put32 (b, pitchFraction);
    put32 (b, 0);           // SMPTE format
    put32 (b, 0);           // SMPTE offset
    // Has to equal the number of 24-byte records written below. With the 36 bytes of fixed fields,
    // one loop makes a 60-byte body.
    put32 (b, static_cast<std::uint32_t> (loops.size()));
    put32 (b, 0);           // sampler data
    std::uint32_t id = 0;
    for (const Loop& l : loops)
    {
        put32 (b, id++);
        put32 (b, 0);
        put32 (b, l.start);
        put32 (b, l.end);
        put32 (b, 0);
        put32 (b, 0);
    }
    return chunk ("smpl", b);
}

inline std::vector<std::int16_t> ramp (int frames, int step = 100)
{
    std::vector<std::int16_t> v;
    // A sawtooth from -10000: with step 100, frame 199 holds 9900 and frame 200 is back at -10000.
    for (int i = 0; i < frames; ++i)
        v.push_back (static_cast<std::int16_t> ((i * step) % 20000 - 10000));
    return v;
}

} // namespace wavetest
