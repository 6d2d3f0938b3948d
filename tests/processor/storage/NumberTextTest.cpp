/*
 * Checks the conversion between numbers and text in both directions: formatFloat has to write what
 * printf writes with nine significant digits, and parseDouble has to read each such text back to
 * the same float. A second run under a locale with a decimal comma has to give the same results.
 * Two tables then fix which texts parseDouble and parseInteger accept, refuse or limit.
 */
#include "processor/support/AwkwardFloats.h"
#include "processor/support/ScopedCommaLocale.h"
#include "storage/NumberText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <optional>
#include <vector>

namespace
{

// Nine significant digits are enough to tell any two 32-bit floats apart. Unlike the code under
// test, snprintf follows the process locale, which the comma test uses as its proof that the
// locale is active.
std::string printfNineDigits (float value)
{
    char buffer[64];
    std::snprintf (buffer, sizeof buffer, "%.9g", static_cast<double> (value));
    return buffer;
}

} // namespace

// The comparison holds only while the process runs in the C locale, because the expected text
// comes from printf.
TEST (NumberText, WritesWhatPrintfWritesInTheCLocale)
{
    for (float value : awkwardFloats())
        ASSERT_EQ (NumberText::formatFloat (value).toStdString(), printfNineDigits (value)) << value;

    // The fixed texts show the rules of %g: trailing zeros are dropped, 1e7 stays in plain digits
    // because its exponent is below nine, and 1e-5 turns to exponent form because the nearest
    // float lies just below it, at exponent -6.
    EXPECT_EQ (NumberText::formatFloat (0.50390625f), "0.50390625");
    EXPECT_EQ (NumberText::formatFloat (1.0f / 3.0f), "0.333333343");
    EXPECT_EQ (NumberText::formatFloat (std::numeric_limits<float>::denorm_min()), "1.40129846e-45");
    EXPECT_EQ (NumberText::formatFloat (1.0e7f), "10000000");
    EXPECT_EQ (NumberText::formatFloat (1.0e-5f), "9.99999975e-06");
    EXPECT_EQ (NumberText::formatFloat (std::numeric_limits<float>::infinity()), "inf");
    EXPECT_EQ (NumberText::formatFloat (-std::numeric_limits<float>::infinity()), "-inf");
}

TEST (NumberText, EveryWrittenFloatReadsBackBitForBit)
{
    for (float value : awkwardFloats())
    {
        const auto parsed = NumberText::parseDouble (NumberText::formatFloat (value));
        ASSERT_TRUE (parsed.has_value()) << value;
        // The text is read as a double and then narrowed. A comparison with == would accept 0.0
        // for -0.0, so the bits are compared.
        ASSERT_TRUE (sameBits (static_cast<float> (*parsed), value)) << value;
    }
}

TEST (NumberText, CommaLocaleChangesNothing)
{
    const auto values = awkwardFloats();
    // The expected texts are made before the locale changes; made afterwards, a formatter that
    // followed the locale would agree with itself.
    std::vector<std::string> texts;
    for (float value : values)
        texts.push_back (NumberText::formatFloat (value).toStdString());

    const ScopedCommaLocale comma;
    if (! comma.isActive())
        GTEST_SKIP() << "no comma locale on this system";

    ASSERT_EQ (printfNineDigits (0.5f), "0,5");  // the locale is really in force
    for (size_t i = 0; i < values.size(); ++i)
    {
        ASSERT_EQ (NumberText::formatFloat (values[i]).toStdString(), texts[i]);
        const auto parsed = NumberText::parseDouble (texts[i]);
        ASSERT_TRUE (parsed.has_value()) << texts[i];
        ASSERT_TRUE (sameBits (static_cast<float> (*parsed), values[i])) << texts[i];
    }
    // The comma stays invalid even where the locale itself would read this as one half.
    EXPECT_FALSE (NumberText::parseDouble ("0,5").has_value());
}

TEST (NumberText, ParsesNumbersAndRejectsJunk)
{
    const double inf = std::numeric_limits<double>::infinity();
    const struct
    {
        const char* text;
        // No value means that the text must be refused. Blanks around a number and one leading
        // sign are allowed, while anything left over after the number refuses the whole text. A
        // number too large or too small for a double, such as 1e400 or 1e-400, is refused too.
        std::optional<double> expected;
    } cases[] = {
        { "0.5", 0.5 },
        { "  0.25\t", 0.25 },
        { "+0.75", 0.75 },
        { "-2", -2.0 },
        { "1e-3", 1.0e-3 },
        { "1E+2", 100.0 },
        { ".5", 0.5 },
        { "5.", 5.0 },
        { "inf", inf },
        { "-inf", -inf },
        { "1e39", 1.0e39 },  // beyond float, within double: the reader narrows it to infinity
        { "", std::nullopt },
        { "   ", std::nullopt },
        { "0.5abc", std::nullopt },
        { "abc", std::nullopt },
        { "0,5", std::nullopt },
        { "0x1p-1", std::nullopt },
        { "1 2", std::nullopt },
        { "+-1", std::nullopt },
        { "++1", std::nullopt },
        { "+", std::nullopt },
        { "-", std::nullopt },
        { "1e", std::nullopt },
        { "1e400", std::nullopt },
        { "1e-400", std::nullopt },
    };

    for (const auto& row : cases)
    {
        const auto parsed = NumberText::parseDouble (row.text);
        // This has to stop the test on a mismatch, because the next lines read both values.
        ASSERT_EQ (parsed.has_value(), row.expected.has_value()) << '"' << row.text << '"';
        if (parsed)
            EXPECT_EQ (*parsed, *row.expected) << row.text;
    }

    // NaN is unequal to itself, so it can't be a row in the table. For "-nan" only the acceptance
    // is checked.
    const auto nan = NumberText::parseDouble ("nan");
    ASSERT_TRUE (nan.has_value());
    EXPECT_TRUE (std::isnan (*nan));
    EXPECT_TRUE (NumberText::parseDouble ("-nan").has_value());
}

// Unlike parseDouble, parseInteger limits numbers out of range: 2147483648 becomes 2147483647.
// Leading zeros do not mean octal, and a decimal point or an exponent refuses the text even when
// the value is whole.
TEST (NumberText, ParsesIntegersSaturatingAndRejectsJunk)
{
    const struct
    {
        const char* text;
        std::optional<int> expected;
    } cases[] = {
        { "0", 0 },
        { "5", 5 },
        { "-12", -12 },
        { "+7", 7 },
        { " 42 ", 42 },
        { "007", 7 },
        { "2147483647", 2147483647 },
        { "2147483648", 2147483647 },
        { "99999999999999999999999999", 2147483647 },
        { "-2147483648", std::numeric_limits<int>::min() },
        { "-99999999999999999999999999", std::numeric_limits<int>::min() },
        { "", std::nullopt },
        { "-", std::nullopt },
        { "5.0", std::nullopt },
        { "1e3", std::nullopt },
        { "0x10", std::nullopt },
        { "12abc", std::nullopt },
        { "abc", std::nullopt },
        { "1 2", std::nullopt },
        { "--1", std::nullopt },
    };

    // Comparing the optionals checks presence and value together, so an empty text must give no
    // value and not 0.
    for (const auto& row : cases)
        EXPECT_EQ (NumberText::parseInteger (row.text), row.expected) << '"' << row.text << '"';
}
