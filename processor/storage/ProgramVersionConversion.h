#pragma once

// Program documents carry a format version; some parameters had fewer values
// in older versions, so a normalised value written then means a different
// integer today. A document without a version is version 1.

namespace ProgramVersion
{
constexpr int kCurrent = 5;
constexpr int kAssumedWhenAbsent = 1;

// The value to store for a parameter read from a document of the given
// version: the old integer renormalised in today's range where the range has
// changed since, otherwise the value as read.
float convertParameter (int version, int parameterIndex, float value);
} // namespace ProgramVersion
