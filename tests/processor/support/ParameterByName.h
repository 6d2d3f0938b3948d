#pragma once

#include "ParameterNormalisation.h"
#include "parameters/ParameterTables.h"

#include <gtest/gtest.h>

// Parameters by their names, for tests that set a program's values.
namespace parametertest
{

inline int indexOf (const char* name)
{
    const int index = tulvo::findParameterIndex (name);
    EXPECT_GE (index, 0) << name;
    return index;
}

inline float normalised (const char* name, int value)
{
    return normalizeParameter (value, *tulvo::parameterDescriptors[indexOf (name)]);
}

} // namespace parametertest
