#include "waves/RiffReader.h"

#include <algorithm>

namespace tulvo
{

namespace riff
{
std::int64_t readFully (ByteSource& source, void* destination, std::int64_t bytes)
{
    // Pieces keep every single request within the source's int-sized reads.
    constexpr std::int64_t kPiece = 1 << 20;
    auto* out = static_cast<std::uint8_t*> (destination);
    std::int64_t done = 0;
    while (done < bytes)
    {
        const int want = static_cast<int> (std::min (kPiece, bytes - done));
        const int got = source.read (out + done, want);
        if (got <= 0)
            break;
        done += std::min (got, want);
    }
    return done;
}

std::int64_t remaining (ByteSource& source)
{
    const std::int64_t total = source.getTotalLength();
    if (total < 0)
        return -1;
    return std::max<std::int64_t> (0, total - source.getPosition());
}

void decodeInt16 (std::int16_t* values, std::int64_t count) noexcept
{
    auto* bytes = reinterpret_cast<std::uint8_t*> (values);
    for (std::int64_t i = 0; i < count; ++i)
        values[i] = s16 (u16 (bytes + 2 * i));
}
} // namespace riff

CRIFFReader::CRIFFReader (const CRIFFReader* parent)
    : stream (parent->stream),
      riffSize (parent->chunkSize),
      formType (parent->chunkId),
      riffDataStart (parent->stream != nullptr ? parent->stream->getPosition() - 4 : 0)
{
}

bool CRIFFReader::read32 (std::uint32_t& value)
{
    // Only a value that does not arrive fails: a file may well end right
    // after one, as with an empty chunk or an empty LIST as its last chunk.
    std::uint8_t b[4];
    if (stream == nullptr || riff::readFully (*stream, b, 4) != 4)
        return false;
    value = riff::u32 (b);
    return true;
}

bool CRIFFReader::readHeader()
{
    if (! read32 (chunkId) || ! read32 (chunkSize))
        return false;
    chunkDataPos = stream->getPosition();
    isList = chunkId == riff::fourCC ("LIST");
    if (isList && ! read32 (chunkId))
        return false;
    return true;
}

std::int64_t CRIFFReader::endOfChunk() const noexcept
{
    // The list type of a LIST chunk lies inside its size, so the same end
    // holds for both kinds.
    return chunkDataPos + static_cast<std::int64_t> (chunkSize) + (chunkSize & 1u);
}

bool CRIFFReader::Open (ByteSource& source)
{
    stream = &source;
    std::uint32_t id = 0;
    if (! read32 (id) || id != riff::fourCC ("RIFF"))
        return false;
    if (! read32 (riffSize) || riffSize < 4)
        return false;
    riffDataStart = stream->getPosition();
    if (! read32 (formType))
        return false;
    return readHeader();
}

bool CRIFFReader::FirstSubchunk()
{
    return readHeader();
}

bool CRIFFReader::NextSubchunk()
{
    const std::int64_t next = endOfChunk();
    stream->setPosition (next);
    if (next >= riffEnd())
        return true;
    // A file cut off at a chunk boundary (a RIFF size larger than the file, or
    // a final pad byte missing) simply has no more chunks.
    if (stream->isExhausted())
        return true;
    return readHeader();
}

bool CRIFFReader::SkipSubchunk()
{
    const std::int64_t next = endOfChunk();
    stream->setPosition (next);
    if (stream->isExhausted())
        return true;
    if (next > riffEnd())
        return false;
    if (next == riffEnd())
        return true;
    return readHeader();
}

bool CRIFFReader::HasMoreSubchunks()
{
    return stream != nullptr && stream->getPosition() < riffEnd() && ! stream->isExhausted();
}

} // namespace tulvo
