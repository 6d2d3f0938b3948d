#pragma once

#include <cstddef>

// The pairs of standard pictures and their double-size twins, written with
// the embedded picture data.
namespace skin
{

struct TwinPair
{
    const unsigned char* standard;
    std::size_t standardSize;
    const unsigned char* twin;
    std::size_t twinSize;
};

extern const TwinPair twinPairs[];
extern const std::size_t twinPairCount;

} // namespace skin
