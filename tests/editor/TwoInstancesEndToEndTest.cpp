// Two instances of the built plug-in library in one test host process, as
// two tracks of a session: both editors open side by side on the host's
// thread, one audio thread playing both, and a seeded run of the host calls
// a session makes meanwhile (program changes, the preset list, renames,
// chunks copied between the instances, parameter edits, an editor closed and
// opened again), on a private, bare Xvfb.

#include "editor/support/XvfbHostTest.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <regex>
#include <string>
#include <thread>

namespace
{

using TwoInstancesEndToEnd = XvfbHostTest;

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
    // One audio thread for both, one each, and the calls on a thread apart
    // from the editors'.
    for (const char* calls : { "--calls 1", "--calls 26 --parallel-audio", "--calls 3 --call-thread" })
    {
        int exitCode = -1;
        const auto output = host ("editor " + plugin() + " --instances 2 --process --block 256 --seconds 3 "
                                      + calls,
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

// The user picks programs in both editors' own lists while the host makes
// its calls: each pick, like each chunk restored, tells the host its
// programs changed, and the host reads its preset list again inside that
// callback, while an editor may be closing under an open list.
TEST_F (TwoInstancesEndToEnd, ProgramsPickedInBothEditorsListsWhileTheHostCalls)
{
    if (std::system ("command -v xdotool > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "xdotool is not installed (Debian package xdotool)";

    // The program list's row, its arrows and its list, in the first window;
    // the second stands 1032 pixels to the right.
    constexpr int row = 225, previousArrow = 386, nextArrow = 399, list = 498, secondWindow = 1032;
    const auto ready = home / "ready";
    std::thread user ([&] {
        for (int i = 0; i < 200 && ! std::filesystem::exists (ready); ++i)
            std::this_thread::sleep_for (std::chrono::milliseconds (50));
        const auto at = [] (int x) { return "xdotool mousemove " + std::to_string (x) + " " + std::to_string (row); };
        for (const int window : { secondWindow, 0, secondWindow })
            std::system ((at (window + nextArrow) + " click 1 sleep 0.2 " + at (window + previousArrow)
                          + " click 1 sleep 0.2 " + at (window + list)
                          + " click 1 sleep 0.4 key Down sleep 0.1 key Return sleep 0.2")
                             .c_str());
    });

    int exitCode = -1;
    const auto output = host ("editor " + plugin() + " --instances 2 --process --seconds 5 --calls 3 --ready '"
                                  + ready.string() + "'",
                              &exitCode);
    user.join();

    EXPECT_EQ (exitCode, 0) << output;
    for (const char* line : { "instance 1: closed", "instance 2: closed", ", 0 non-finite samples",
                              "mismatches: 0", "xErrors: 0" })
        EXPECT_TRUE (contains (output, line)) << line << "\n" << output;
    EXPECT_GT (numberAfter (output, "display updates:"), 3) << output;
}

} // namespace
