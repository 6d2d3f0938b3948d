#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace tulvo
{

// What the wave readers read from. It mirrors the few stream operations the
// readers need, so they can be driven by a JUCE stream through a thin adapter
// in the processor, and by plain memory in tests.
class ByteSource
{
public:
    virtual ~ByteSource() = default;

    // Copies up to `bytes` bytes to `destination`; returns how many arrived.
    virtual int read (void* destination, int bytes) = 0;

    // True once the position has reached the end of the data.
    virtual bool isExhausted() = 0;

    virtual std::int64_t getPosition() = 0;

    // Positions beyond the end leave the source exhausted.
    virtual bool setPosition (std::int64_t position) = 0;

    // The whole length in bytes, or -1 when the source cannot tell.
    virtual std::int64_t getTotalLength() = 0;
};

// A byte source over memory it does not own.
class MemoryByteSource final : public ByteSource
{
public:
    MemoryByteSource (const void* data, std::size_t size) noexcept
        : bytes (static_cast<const std::uint8_t*> (data)), length (static_cast<std::int64_t> (size))
    {
    }

    int read (void* destination, int count) override
    {
        if (count <= 0 || destination == nullptr)
            return 0;
        const std::int64_t available = length - position;
        const int n = static_cast<int> (std::min<std::int64_t> (available, count));
        if (n <= 0)
            return 0;
        std::memcpy (destination, bytes + position, static_cast<std::size_t> (n));
        position += n;
        return n;
    }

    bool isExhausted() override { return position >= length; }
    std::int64_t getPosition() override { return position; }

    bool setPosition (std::int64_t newPosition) override
    {
        position = std::clamp<std::int64_t> (newPosition, 0, length);
        return true;
    }

    std::int64_t getTotalLength() override { return length; }

private:
    const std::uint8_t* bytes;
    std::int64_t length;
    std::int64_t position = 0;
};

} // namespace tulvo
