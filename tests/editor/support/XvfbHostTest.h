// A host test on a private, bare Xvfb of its own: DISPLAY names it for the
// test's duration, and the test is skipped where Xvfb is not installed.
#pragma once

#include "editor/support/XvfbServer.h"
#include "plugin/HostTest.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

class XvfbHostTest : public testing_support::HostTest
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
