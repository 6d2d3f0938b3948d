#pragma once

#include <cstdint>

namespace tulvo
{

// The engine's own random source: uniform integers 0..32767. One per engine,
// so instances never share state and every platform draws the same numbers.
class EngineRandom
{
public:
    static constexpr int kMax = 32767;

    explicit EngineRandom (std::uint32_t seed = 1) noexcept : state (seed) {}

    int next() noexcept
    {
        state = state * 1103515245u + 12345u;
        return (int) ((state >> 16) & 0x7fffu);
    }

    float unipolar() noexcept { return (float) next() * (1.0f / (float) kMax); }
    float bipolar() noexcept { return 2.0f * (float) next() * (1.0f / (float) kMax) - 1.0f; }

private:
    std::uint32_t state;
};

} // namespace tulvo
