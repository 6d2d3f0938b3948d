/*
 * Checks the parsing of command lines and of the numbers and assignments in them. Bad input has to
 * surface as HostError, and the rejected argument lists must also produce a message with the
 * expected wording. One option table serves both the accepting and the rejecting argument tests,
 * so changing an entry affects both.
 */
#include "command_line.h"
#include "host_error.h"
#include "script.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

namespace {

// --rate takes a value and may appear once, --preset is a bare flag, and --set takes a value and
// may repeat.
const std::vector<OptionDefinition> kDefinitions = {{"--rate"}, {"--preset", false}, {"--set", true, true}};

TEST(ParseArguments, MixesOptionsAndPositionals) {
    // --set=0=0.5 has to split at its first '=' only, which leaves 0=0.5 as the value.
    const ParsedArguments parsed =
        parseArguments({"a", "--rate", "48000", "b", "--set=0=0.5", "--preset", "--set", "1=1", "c"}, kDefinitions);
    EXPECT_EQ(parsed.positional, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(parsed.value("--rate"), "48000");
    EXPECT_TRUE(parsed.has("--preset"));
    EXPECT_EQ(parsed.values("--set"), (std::vector<std::string>{"0=0.5", "1=1"}));
    EXPECT_FALSE(parsed.has("--other"));
}

struct BadArgumentsCase {
    std::vector<std::string> arguments;
    const char* messagePart;
};
// Test listings show the parameter; without these they would show raw bytes.
void PrintTo(const BadArgumentsCase& c, std::ostream* out) {
    for (const std::string& argument : c.arguments) *out << argument << ' ';
}

class BadArguments : public ::testing::TestWithParam<BadArgumentsCase> {};

TEST_P(BadArguments, AreRejected) {
    try {
        parseArguments(GetParam().arguments, kDefinitions);
        // Without this line, arguments that are wrongly accepted would let the test pass.
        FAIL() << "accepted";
    } catch (const HostError& error) {
        EXPECT_NE(std::string(error.what()).find(GetParam().messagePart), std::string::npos) << error.what();
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, BadArguments,
                         ::testing::Values(BadArgumentsCase{{"--bogus", "1"}, "unknown option --bogus"},
                                           BadArgumentsCase{{"--rate", "1", "--rate", "2"}, "more than once"},
                                           BadArgumentsCase{{"--rate"}, "needs a value"},
                                           BadArgumentsCase{{"--preset=1"}, "takes no value"}));

struct IntegerCase {
    const char* text;
    bool valid;
    // Not looked at when valid is false.
    int64_t expected;
};
void PrintTo(const IntegerCase& c, std::ostream* out) {
    *out << '"' << c.text << '"';
}

class ParseIntegerCases : public ::testing::TestWithParam<IntegerCase> {};

TEST_P(ParseIntegerCases, AcceptsOnlyWholeNumbersInRange) {
    const IntegerCase& c = GetParam();
    if (c.valid)
        EXPECT_EQ(parseInteger(c.text, "n", -10, 100), c.expected);
    else
        EXPECT_THROW(parseInteger(c.text, "n", -10, 100), HostError);
}

// Both limits belong to the range: 100 and -10 pass, 101 and -11 fail. The last text is too large
// for 64 bits and must be refused, not wrapped or clamped.
INSTANTIATE_TEST_SUITE_P(Cases, ParseIntegerCases,
                         ::testing::Values(IntegerCase{"0", true, 0}, IntegerCase{"100", true, 100},
                                           IntegerCase{"-10", true, -10}, IntegerCase{"101", false, 0},
                                           IntegerCase{"-11", false, 0}, IntegerCase{"", false, 0},
                                           IntegerCase{"12x", false, 0}, IntegerCase{"1.5", false, 0},
                                           IntegerCase{"99999999999999999999999", false, 0}));

TEST(ParseNumber, RejectsJunkAndNonFinite) {
    EXPECT_DOUBLE_EQ(parseNumber("0.25", "x", 0, 1), 0.25);
    // NaN compares false with both limits, so a plain range comparison could let it through.
    EXPECT_THROW(parseNumber("nan", "x", 0, 1), HostError);
    EXPECT_THROW(parseNumber("inf", "x", 0, 1e300), HostError);
    EXPECT_THROW(parseNumber("1.5", "x", 0, 1), HostError);
    EXPECT_THROW(parseNumber("0.5s", "x", 0, 1), HostError);
}

TEST(ParseAnyFloat, TakesOddValuesButNotJunk) {
    EXPECT_FLOAT_EQ(parseAnyFloat("1.5", "x"), 1.5f);
    EXPECT_TRUE(std::isnan(parseAnyFloat("nan", "x")));
    EXPECT_TRUE(std::isinf(parseAnyFloat("-inf", "x")));
    // 1e60 is beyond the range of float and has to become infinity, not an error.
    EXPECT_TRUE(std::isinf(parseAnyFloat("1e60", "x")));
    EXPECT_THROW(parseAnyFloat("", "x"), HostError);
    EXPECT_THROW(parseAnyFloat("0.5x", "x"), HostError);
}

TEST(ParseAssignment, SplitsIndexAndValue) {
    const ParameterAssignment assignment = parseAssignment("3=0.75", "--set");
    EXPECT_EQ(assignment.index, 3);
    EXPECT_FLOAT_EQ(assignment.value, 0.75f);
    // In turn: no '=', no index, a negative index, and a value of 2, which is refused here
    // although parseAnyFloat accepts even 1e60.
    EXPECT_THROW(parseAssignment("3", "--set"), HostError);
    EXPECT_THROW(parseAssignment("=0.5", "--set"), HostError);
    EXPECT_THROW(parseAssignment("-1=0.5", "--set"), HostError);
    EXPECT_THROW(parseAssignment("1=2", "--set"), HostError);
}

}  // namespace
