#pragma once

#include "parameters/ParameterTables.h"

// Host values are floats 0..1; the engine and the editor think in the integers
// of each parameter's range. Value v means min + v * (max - min + 1), truncated
// toward zero and clamped to min..max, so whatever a host, a file or a chunk
// stored, only integers of the range come out. An integer is stored in the
// middle of its share of 0..1 so that it survives the round trip unchanged.

int denormalizeParameter (float value, const tulvo::ParameterDescriptor& descriptor) noexcept;
float normalizeParameter (int value, const tulvo::ParameterDescriptor& descriptor) noexcept;

// A stored value that every reader and the host can use as a number: finite
// values as given, the non-finite ones replaced by the value of the integer
// denormalizeParameter gives them (NaN and -inf the minimum, +inf the maximum).
float definedParameterValue (float value, const tulvo::ParameterDescriptor& descriptor) noexcept;
