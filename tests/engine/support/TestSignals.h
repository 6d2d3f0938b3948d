#pragma once

// Test signals shared by the engine's stage tests.

#include "core/StereoFrame.h"

#include <cstdint>
#include <random>
#include <vector>

namespace testing_support
{

// A repeatable uniform source: next() is in -amplitude..amplitude.
class TestNoise
{
public:
    explicit TestNoise (std::uint32_t seed) : state (seed) {}

    float next (float amplitude)
    {
        state = state * 1664525u + 1013904223u;
        return ((float) (state >> 8) / 8388608.0f - 1.0f) * amplitude;
    }

private:
    std::uint32_t state;
};

// Uniform stereo noise in -amplitude..amplitude.
inline std::vector<tulvo::StereoFrame> stereoNoise (int frames, float amplitude, unsigned seed)
{
    std::mt19937 random (seed);
    std::uniform_real_distribution<float> uniform (-amplitude, amplitude);
    std::vector<tulvo::StereoFrame> buffer ((std::size_t) frames);
    for (auto& f : buffer)
        f = { uniform (random), uniform (random) };
    return buffer;
}

} // namespace testing_support
