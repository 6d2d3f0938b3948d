// Two instances of the built plug-in library in one test host process, as
// two tracks of a session: both editors open side by side on the host's
// thread, one audio thread playing both, and a seeded run of the host calls
// a session makes meanwhile (program changes, the preset list, renames,
// chunks copied between the instances, parameter edits, an editor closed and
// opened again), on a private, bare Xvfb.

#include "editor/support/XvfbServer.h"
#include "plugin/HostTest.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <regex>
#include <string>

namespace
{

class TwoInstancesEndToEnd : public testing_support::HostTest
{
protected:
    void SetUp() override
    {
        HostTest::SetUp();
        server = std::make_unique<XvfbServer>();
        if (server->display.empty())
            GTEST_SKIP() << "Xvfb is not installed (Debian package xvfb): the editor end-to-end tests need a "
                            "private X server";

        if (const char* previous = std::getenv ("DISPLAY"))
            previousDisplay = previous;
        setenv ("DISPLAY", server->display.c_str(), 1);
    }

    void TearDown() override
    {
        if (previousDisplay)
            setenv ("DISPLAY", previousDisplay->c_str(), 1);
        else
            unsetenv ("DISPLAY");
        server.reset();
        HostTest::TearDown();
    }

    std::unique_ptr<XvfbServer> server;
    std::optional<std::string> previousDisplay;
};

bool contains (const std::string& text, const std::string& part)
{
    return text.find (part) != std::string::npos;
}

// The number after `label` in the output, or -1.
long long numberAfter (const std::string& text, const std::string& label)
{
    std::smatch match;
    if (std::regex_search (text, match, std::regex (label + " ([0-9]+)")))
        return std::stoll (match[1]);
    return -1;
}

TEST_F (TwoInstancesEndToEnd, BothEditorsSurviveTheHostsCallsWhileBothPlay)
{
    for (const char* seed : { "1", "26" })
    {
        int exitCode = -1;
        const auto output = host ("editor " + plugin() + " --instances 2 --process --block 256 --seconds 3 --calls "
                                      + seed,
                                  &exitCode);

        EXPECT_EQ (exitCode, 0) << output;
        for (const char* line : { "instance 1: rect 1024 x 720", "instance 2: rect 1024 x 720", "instance 1: closed",
                                  "instance 2: closed", ", 0 non-finite samples", "mismatches: 0", "xErrors: 0" })
            EXPECT_TRUE (contains (output, line)) << line << "\n" << output;
        EXPECT_FALSE (contains (output, "vsthost: error")) << output;

        // Calls of every kind were made, and the audio thread kept running.
        EXPECT_GT (numberAfter (output, "audio:"), 100) << output;
        EXPECT_GT (numberAfter (output, "calls:"), 50) << output;
        for (const char* kind : { "programs", "lists", "renames", "chunks", "parameters", "editor toggles" })
            EXPECT_GT (numberAfter (output, kind), 0) << kind << "\n" << output;
        EXPECT_GT (numberAfter (output, "checks:"), 0) << output;
    }
}

} // namespace
