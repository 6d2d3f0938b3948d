/*
 * Turns numbers and plug-in strings into output text; the numeric helpers share one snprintf
 * wrapper, while the string helpers work byte by byte.
 */
#include "text_format.h"

#include <cstdio>

namespace {
template <typename... Args>
std::string formatted(const char* format, Args... args) {
    // Ample for one number in the formats used here; snprintf would cut longer text but still
    // terminate it.
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, args...);
    return buffer;
}
}  // namespace

std::string hex32(int32_t value) {
    // Going through uint32_t prints negative values as their bit pattern: -1 becomes 0xffffffff.
    return formatted("0x%08x", static_cast<unsigned>(static_cast<uint32_t>(value)));
}

std::string hexCompact(int32_t value) {
    return formatted("0x%x", static_cast<unsigned>(static_cast<uint32_t>(value)));
}

std::string hexByte(unsigned value) {
    return formatted("%02x", value & 0xFFu);
}

std::string formatFloat9(double value) {
    return formatted("%.9g", value);
}

std::string formatFloat6(double value) {
    return formatted("%.6g", value);
}

std::string fourCharCode(int32_t value) {
    std::string text;
    const auto bits = static_cast<uint32_t>(value);
    // Highest byte first, so 0x56737450 reads "VstP".
    for (int shift = 24; shift >= 0; shift -= 8) {
        const auto c = static_cast<unsigned char>((bits >> shift) & 0xFFu);
        text += (c >= 0x20 && c < 0x7F) ? static_cast<char>(c) : '.';
    }
    return text;
}

std::string printable(const std::string& text) {
    std::string result = text;
    // Bytes from 0x80 up are left alone, which keeps UTF-8 text intact.
    for (char& c : result)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    return result;
}

void printLine(const std::string& line) {
    std::fputs(line.c_str(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}
