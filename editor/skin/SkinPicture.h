#pragma once

#include <cstddef>

namespace skin
{

// One embedded PNG picture: its bytes and their count.
struct Picture
{
    const unsigned char* data;
    std::size_t size;
};

} // namespace skin
