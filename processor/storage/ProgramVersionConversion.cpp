#include "storage/ProgramVersionConversion.h"

#include "ParameterNormalisation.h"
#include "parameters/ParameterTables.h"

#include <cmath>
#include <cstring>

namespace ProgramVersion
{

namespace
{
bool isNamed (const char* name, const char* wanted) noexcept
{
    return std::strcmp (name, wanted) == 0;
}

// The number of values the parameter had in a document of this version, or 0
// when its range is today's.
int oldValueCount (int version, const char* name) noexcept
{
    if (version <= 1 && (isNamed (name, "Combine") || isNamed (name, "Combine 2")))
        return 25;
    if (version < 3 && isNamed (name, "Shape"))
        return version < 2 ? 7 : 9;
    if (version < 5 && (isNamed (name, "Filter Type") || isNamed (name, "Filter Type 2")))
        return version < 4 ? 7 : 13;
    if (version < 5 && isNamed (name, "Distortion Type"))
        return 7;
    return 0;
}
} // namespace

float convertParameter (int version, int parameterIndex, float value)
{
    const tulvo::ParameterDescriptor& descriptor = *tulvo::parameterDescriptors[parameterIndex];
    const int count = oldValueCount (version, descriptor.name);

    if (count == 0)
        return value;

    // The old integer, truncated and capped as the old reader did; below the
    // range (and NaN) is the first value, so no float-to-int conversion can
    // see a value it is undefined for.
    const float scaled = static_cast<float> (count) * value;
    int oldInteger = 0;
    if (scaled >= static_cast<float> (count - 1))
        oldInteger = count - 1;
    else if (scaled > 0.0f)
        oldInteger = static_cast<int> (scaled);

    return normalizeParameter (oldInteger, descriptor);
}

} // namespace ProgramVersion
