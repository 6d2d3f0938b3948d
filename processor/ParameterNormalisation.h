#pragma once

#include "parameters/ParameterTables.h"

#include <optional>

// Host values are floats 0..1; the engine and the editor think in the integers
// of each parameter's range. Value v means min + v * (max - min + 1), truncated
// toward zero and clamped to min..max, so whatever a host, a file or a chunk
// stored, only integers of the range come out. An integer is stored in the
// middle of its share of 0..1 so that it survives the round trip unchanged.

int denormalizeParameter (float value, const tulvo::ParameterDescriptor& descriptor) noexcept;
float normalizeParameter (int value, const tulvo::ParameterDescriptor& descriptor) noexcept;

// A value as the programs keep it, wherever it comes from (the host, a file, a
// chunk): limited to 0..1, so that what is read back and saved is what the
// engine plays. A NaN is no value at all: none comes out, and whatever was
// stored before stays. Taken as a double so that a document's number is
// limited before it is narrowed.
std::optional<float> storableParameterValue (double value) noexcept;
