#pragma once

#include <cstddef>
#include <cstdint>

// A 64-bit FNV-1a hash of some bytes: a compact, stable record of a written
// text or block that a test can hold against every later writer.
inline std::uint64_t fingerprint (const void* data, size_t size)
{
    const auto* bytes = static_cast<const unsigned char*> (data);
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (size_t i = 0; i < size; ++i)
    {
        hash ^= bytes[i];
        hash *= 0x100000001b3ull;
    }
    return hash;
}
