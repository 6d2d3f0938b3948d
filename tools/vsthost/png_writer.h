// Writing 8-bit RGB pictures as PNG files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// rgb holds width x height pixels of three bytes, row by row. Throws HostError.
void writeRgbPng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgb);
