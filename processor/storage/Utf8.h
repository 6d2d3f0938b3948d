#pragma once

#include <cstddef>
#include <string>

// Checks on raw bytes that are about to become a juce::String. JUCE sizes and
// walks its strings by decoding them, and trusts them to be well formed: an
// overlong sequence or a stray lead byte makes it read or write past the end
// of the text. So text from a file, a folder listing or an archive is judged
// here, as bytes, first.

namespace Utf8
{
// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF, and
// no zero byte (which would end the text early inside JUCE).
bool isValid (const char* bytes, size_t size) noexcept;
inline bool isValid (const std::string& bytes) noexcept { return isValid (bytes.data(), bytes.size()); }

// The bytes as printable ASCII for a message: printable ASCII as it is,
// every other byte as \xNN.
std::string describe (const char* bytes, size_t size);
inline std::string describe (const std::string& bytes) { return describe (bytes.data(), bytes.size()); }
} // namespace Utf8
