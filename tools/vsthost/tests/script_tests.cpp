/*
 * Checks how a list of strings becomes script commands, each holding an op and its arguments as
 * unconverted text. A command may come as one string or spread over several, and both forms must
 * parse alike. Malformed scripts must make parseScript itself throw a HostError, so that nothing
 * has run by then.
 */
#include "host_error.h"
#include "script.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

std::vector<std::string> argumentsOf(const ScriptCommand& command) {
    return command.arguments;
}

TEST(ParseScript, OneArgumentPerCommand) {
    const std::vector<ScriptCommand> script = parseScript({"setparam 0 0.5", "getparam 0", "getprogram", "process 64"});
    ASSERT_EQ(script.size(), 4u);
    EXPECT_EQ(script[0].op, ScriptOp::SetParam);
    EXPECT_EQ(argumentsOf(script[0]), (std::vector<std::string>{"0", "0.5"}));
    EXPECT_EQ(script[2].op, ScriptOp::GetProgram);
    EXPECT_TRUE(script[2].arguments.empty());
    EXPECT_EQ(script[3].op, ScriptOp::Process);
}

TEST(ParseScript, WordsAsSeparateArgumentsGiveTheSameScript) {
    const std::vector<ScriptCommand> joined = parseScript({"note ON 60 100", "process 64", "automations"});
    const std::vector<ScriptCommand> split = parseScript({"note", "ON", "60", "100", "process", "64", "automations"});
    // The loop indexes both vectors by the size of the first, so a mismatch has to end the test
    // here.
    ASSERT_EQ(joined.size(), split.size());
    for (size_t i = 0; i < joined.size(); ++i) {
        EXPECT_EQ(joined[i].op, split[i].op);
        EXPECT_EQ(joined[i].arguments, split[i].arguments);
    }
}

TEST(ParseScript, FreeTextKeepsItsInnerSpaces) {
    // Spaces around the text are dropped while the double space inside it stays. In the split
    // form, the whole next string becomes the name.
    const std::vector<ScriptCommand> script =
        parseScript({"rename   My  Patch  ", "rename", "Two Words", "cando bypass"});
    ASSERT_EQ(script.size(), 3u);
    EXPECT_EQ(argumentsOf(script[0]), (std::vector<std::string>{"My  Patch"}));
    EXPECT_EQ(argumentsOf(script[1]), (std::vector<std::string>{"Two Words"}));
    EXPECT_EQ(argumentsOf(script[2]), (std::vector<std::string>{"bypass"}));
}

struct BadScriptCase {
    std::vector<std::string> arguments;
    // Matched as a substring, so the rest of the message may change freely.
    const char* messagePart;
};
// Test listings show the parameter; without this they would show raw bytes.
void PrintTo(const BadScriptCase& c, std::ostream* out) {
    for (const std::string& argument : c.arguments) *out << '[' << argument << ']';
}

class BadScript : public ::testing::TestWithParam<BadScriptCase> {};

TEST_P(BadScript, IsRejectedBeforeRunning) {
    try {
        parseScript(GetParam().arguments);
        // Reached when parseScript returns normally, which means the bad script was let through.
        FAIL() << "accepted";
    } catch (const HostError& error) {
        EXPECT_NE(std::string(error.what()).find(GetParam().messagePart), std::string::npos) << error.what();
    }
}

// Argument counts are exact in both directions: getparam takes one and is refused with none and
// with two.
INSTANTIATE_TEST_SUITE_P(Cases, BadScript,
                         ::testing::Values(BadScriptCase{{"frobnicate 1"}, "unknown script command 'frobnicate'"},
                                           BadScriptCase{{"   "}, "empty"}, BadScriptCase{{"getparam"}, "takes 1"},
                                           BadScriptCase{{"setparam 0"}, "takes 2"},
                                           BadScriptCase{{"getparam 0 1"}, "takes 1"},
                                           BadScriptCase{{"getprogram now"}, "takes 0"},
                                           BadScriptCase{{"note ON 60"}, "takes 3"},
                                           BadScriptCase{{"noteat 5 ON 60"}, "takes 4"}));

}  // namespace
