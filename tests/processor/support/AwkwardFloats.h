#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

// Floats that stress the nine-digit text form: tiny and subnormal values, the
// extremes, values just off round numbers, negative zero, then a spread of
// arbitrary finite bit patterns.
inline std::vector<float> awkwardFloats (size_t count = 2000)
{
    std::vector<float> values {
        0.0f, -0.0f, 1.0f, -1.0f, 0.5f, 0.1f, 1.0f / 3.0f, 2.0f / 3.0f, 0.50390625f, 0.99609375f, 0.00390625f,
        1.5f, -0.5f, 12.5f / 29.0f, 123456.789f, 1.0e7f, 1.0e-5f, 9.9999e-5f, 1.0e-4f, 16777217.0f,
        std::numeric_limits<float>::min(), std::numeric_limits<float>::denorm_min(),
        std::numeric_limits<float>::max(), -std::numeric_limits<float>::max(),
        std::numeric_limits<float>::epsilon(), std::nextafter (1.0f, 0.0f), std::nextafter (1.0f, 2.0f),
        std::nextafter (0.0f, 1.0f) * 3.0f, 3.4e38f, 1.17549421e-38f, -1.0e-40f,
    };

    std::mt19937 generator (20240611u);
    while (values.size() < count)
    {
        const std::uint32_t bits = generator();
        float value;
        std::memcpy (&value, &bits, sizeof value);
        if (std::isfinite (value))
            values.push_back (value);
    }
    return values;
}

inline bool sameBits (float a, float b)
{
    return std::memcmp (&a, &b, sizeof a) == 0;
}

// The awkward floats a program may hold: those of 0..1, negative zero left out.
inline std::vector<float> awkwardStorableFloats (size_t count = 2000)
{
    std::vector<float> kept;
    for (size_t pool = count; kept.size() < count; pool *= 2)
    {
        kept.clear();
        for (float value : awkwardFloats (pool))
            if (value >= 0.0f && value <= 1.0f && ! std::signbit (value))
                kept.push_back (value);
    }
    kept.resize (count);
    return kept;
}
