// Whole-file reads and writes with errors that name the file.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// Refuses files larger than maxBytes rather than reading whatever is there.
std::vector<unsigned char> readBinaryFile(const std::string& path, size_t maxBytes, const std::string& what);
void writeBinaryFile(const std::string& path, const std::vector<unsigned char>& bytes, const std::string& what);
void writeTextFile(const std::string& path, const std::string& text, const std::string& what);
