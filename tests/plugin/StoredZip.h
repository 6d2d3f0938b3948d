#pragma once

// ZIP archives built in code, entries stored without compression, as the
// end-to-end tests need them for wave banks (the plug-in library is all they
// link, so JUCE's zip writer is out of reach).

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace testing_support
{

inline std::uint32_t crc32 (const std::vector<unsigned char>& bytes)
{
    std::uint32_t crc = 0xffffffffu;
    for (const unsigned char byte : bytes)
    {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// Entries in the given order with exactly the given stored names; a name
// ending in "/" is a folder entry without data.
inline std::vector<unsigned char> storedZip (const std::vector<std::pair<std::string, std::vector<unsigned char>>>& entries)
{
    std::vector<unsigned char> zip, directory;
    const auto put = [] (std::vector<unsigned char>& out, std::uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            out.push_back (static_cast<unsigned char> (value >> (8 * i)));
    };

    for (const auto& [name, data] : entries)
    {
        const auto offset = static_cast<std::uint32_t> (zip.size());
        const std::uint32_t crc = crc32 (data);
        const auto size = static_cast<std::uint32_t> (data.size());
        const auto nameLength = static_cast<std::uint32_t> (name.size());

        put (zip, 0x04034b50u, 4);
        put (zip, 10, 2);    // version needed
        put (zip, 0, 2);     // flags
        put (zip, 0, 2);     // stored
        put (zip, 0, 2);     // time
        put (zip, 0x21, 2);  // date: 1980-01-01
        put (zip, crc, 4);
        put (zip, size, 4);
        put (zip, size, 4);
        put (zip, nameLength, 2);
        put (zip, 0, 2);
        zip.insert (zip.end(), name.begin(), name.end());
        zip.insert (zip.end(), data.begin(), data.end());

        put (directory, 0x02014b50u, 4);
        put (directory, 20, 2);
        put (directory, 10, 2);
        put (directory, 0, 2);
        put (directory, 0, 2);
        put (directory, 0, 2);
        put (directory, 0x21, 2);
        put (directory, crc, 4);
        put (directory, size, 4);
        put (directory, size, 4);
        put (directory, nameLength, 2);
        put (directory, 0, 2);  // extra
        put (directory, 0, 2);  // comment
        put (directory, 0, 2);  // disk
        put (directory, 0, 2);  // internal attributes
        put (directory, name.empty() || name.back() != '/' ? 0u : 0x10u, 4);
        put (directory, offset, 4);
        directory.insert (directory.end(), name.begin(), name.end());
    }

    const auto directoryOffset = static_cast<std::uint32_t> (zip.size());
    zip.insert (zip.end(), directory.begin(), directory.end());
    put (zip, 0x06054b50u, 4);
    put (zip, 0, 2);
    put (zip, 0, 2);
    put (zip, static_cast<std::uint32_t> (entries.size()), 2);
    put (zip, static_cast<std::uint32_t> (entries.size()), 2);
    put (zip, static_cast<std::uint32_t> (directory.size()), 4);
    put (zip, directoryOffset, 4);
    put (zip, 0, 2);
    return zip;
}

} // namespace testing_support
