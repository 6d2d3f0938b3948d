#include "ParameterNormalisation.h"

#include <cmath>

int denormalizeParameter (float value, const tulvo::ParameterDescriptor& descriptor) noexcept
{
    const float steps = static_cast<float> (descriptor.maxValue - descriptor.minValue + 1);
    const float scaled = steps * value + static_cast<float> (descriptor.minValue);

    // Clamp before converting: a NaN or an out-of-range float must never reach
    // the float-to-int conversion. NaN fails every comparison and lands on min.
    if (! (scaled >= static_cast<float> (descriptor.minValue)))
        return descriptor.minValue;

    if (scaled >= static_cast<float> (descriptor.maxValue))
        return descriptor.maxValue;

    return static_cast<int> (scaled);  // truncation toward zero
}

float normalizeParameter (int value, const tulvo::ParameterDescriptor& descriptor) noexcept
{
    return (static_cast<float> (value - descriptor.minValue) + 0.5f)
         / static_cast<float> (descriptor.maxValue - descriptor.minValue + 1);
}

std::optional<float> storableParameterValue (double value) noexcept
{
    if (std::isnan (value))
        return std::nullopt;

    // -0 as well: a stored value never reads back with a sign.
    if (! (value > 0.0))
        return 0.0f;

    if (value >= 1.0)
        return 1.0f;

    return static_cast<float> (value);
}
