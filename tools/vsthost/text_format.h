// Formatting shared by the commands, so every number and string a plug-in
// reports is printed the same way everywhere.
#pragma once

#include <cstdint>
#include <string>

std::string hex32(int32_t value);         // 0x%08x
std::string hexCompact(int32_t value);    // 0x%x
std::string hexByte(unsigned value);      // %02x
std::string formatFloat9(double value);   // %.9g, enough to round-trip a float
std::string formatFloat6(double value);   // %.6g
std::string fourCharCode(int32_t value);  // 'OSva'; unprintable bytes as '.'

// Keeps one item per output line whatever a plug-in puts in its strings.
std::string printable(const std::string& text);

// Flushed at once, so the lines already printed survive a plug-in crash.
void printLine(const std::string& line);
