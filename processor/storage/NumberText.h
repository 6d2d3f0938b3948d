#pragma once

#include <juce_core/juce_core.h>

#include <optional>

// Numbers as they appear in documents. None of these look at the C locale: a
// host running in a comma locale must read and write exactly the texts a host
// in any other locale does.

namespace NumberText
{
// The float widened to double and written as printf's "%.9g" would in the "C"
// locale: nine significant digits, no trailing zeros, exponent form for very
// small and very large values; "nan", "inf" and "-inf" for the non-finite ones.
// Nine digits are enough for every float to come back bit for bit.
juce::String formatFloat (float value);

// A decimal number as formatFloat writes it (or any other plain decimal or
// exponent form, "inf", "nan", an optional leading plus), surrounded by
// optional blanks. Anything else gives nothing: trailing junk, an empty text,
// hexadecimal, and numbers beyond the double range, which no float can have
// been written as.
std::optional<double> parseDouble (juce::StringRef text);

// An optionally signed run of decimal digits surrounded by optional blanks;
// values beyond the int range saturate. Anything else gives nothing.
std::optional<int> parseInteger (juce::StringRef text);
} // namespace NumberText
