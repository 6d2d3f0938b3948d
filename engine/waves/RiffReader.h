#pragma once

#include "waves/ByteSource.h"

#include <cstdint>

namespace tulvo
{

// Little-endian helpers shared by the WAV and SoundFont readers.
namespace riff
{
inline std::uint16_t u16 (const std::uint8_t* p) noexcept
{
    return static_cast<std::uint16_t> (p[0] | (p[1] << 8));
}

inline std::uint32_t u32 (const std::uint8_t* p) noexcept
{
    return static_cast<std::uint32_t> (p[0]) | (static_cast<std::uint32_t> (p[1]) << 8)
         | (static_cast<std::uint32_t> (p[2]) << 16) | (static_cast<std::uint32_t> (p[3]) << 24);
}

// Two's complement reinterpretation without relying on implementation-defined
// narrowing.
inline std::int16_t s16 (std::uint16_t v) noexcept
{
    return static_cast<std::int16_t> (v >= 0x8000u ? static_cast<int> (v) - 0x10000 : static_cast<int> (v));
}

inline std::int32_t s32 (std::uint32_t v) noexcept
{
    return v >= 0x80000000u ? static_cast<std::int32_t> (static_cast<std::int64_t> (v) - 0x100000000LL)
                            : static_cast<std::int32_t> (v);
}

inline std::int32_t saturate32 (std::int64_t v) noexcept
{
    return v > INT32_MAX ? INT32_MAX : (v < INT32_MIN ? INT32_MIN : static_cast<std::int32_t> (v));
}

constexpr std::uint32_t fourCC (const char (&id)[5]) noexcept
{
    return static_cast<std::uint32_t> (static_cast<std::uint8_t> (id[0]))
         | (static_cast<std::uint32_t> (static_cast<std::uint8_t> (id[1])) << 8)
         | (static_cast<std::uint32_t> (static_cast<std::uint8_t> (id[2])) << 16)
         | (static_cast<std::uint32_t> (static_cast<std::uint8_t> (id[3])) << 24);
}

// Reads until `bytes` have arrived or the source gives nothing more; some
// streams (compressed archive entries) hand out less than asked per call.
std::int64_t readFully (ByteSource& source, void* destination, std::int64_t bytes);

// Bytes between the position and the end, or -1 when the source cannot tell.
std::int64_t remaining (ByteSource& source);

// Decodes `count` little-endian 16-bit values in place.
void decodeInt16 (std::int16_t* values, std::int64_t count) noexcept;
} // namespace riff

// Walks the chunks of a RIFF form, or of one LIST chunk inside it. Chunk ids
// are kept as little-endian four-character codes (riff::fourCC).
class CRIFFReader
{
public:
    CRIFFReader() noexcept = default;

    // A reader over the parent's current LIST chunk, on the same source. Taken
    // by pointer so that copying a reader keeps its ordinary meaning.
    explicit CRIFFReader (const CRIFFReader* parent);

    virtual ~CRIFFReader() = default;

    bool Open (ByteSource& source);
    bool FirstSubchunk();
    bool NextSubchunk();
    bool SkipSubchunk();
    bool HasMoreSubchunks();

    bool isChunk (std::uint32_t id) const noexcept { return ! isList && chunkId == id; }
    bool isListOf (std::uint32_t type) const noexcept { return isList && chunkId == type; }
    std::int64_t riffEnd() const noexcept { return riffDataStart + riffSize; }

    ByteSource* stream = nullptr;
    std::uint32_t riffSize = 0;
    std::uint32_t formType = 0;
    std::uint32_t chunkId = 0;
    std::uint32_t chunkSize = 0;
    std::int64_t chunkDataPos = 0;
    std::int64_t riffDataStart = 0;
    bool isList = false;

private:
    bool read32 (std::uint32_t& value);
    bool readHeader();
    std::int64_t endOfChunk() const noexcept;
};

} // namespace tulvo
