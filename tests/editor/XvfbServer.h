#pragma once

// A private Xvfb for one test: a bare X server with no window manager and no
// other client, started on a free display number of its own choosing.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>

class XvfbServer
{
public:
    // Large enough for the editor at 200 per cent, which must lie wholly on
    // the screen to be read back.
    explicit XvfbServer (const char* screen = "2560x1600x24")
    {
        const auto program = find ("Xvfb");
        if (! program)
            return;

        int fds[2];
        if (pipe (fds) != 0)
            return;

        pid = fork();
        if (pid == 0)
        {
            close (fds[0]);
            const std::string fd = std::to_string (fds[1]);
            const int quiet = open ("/dev/null", O_WRONLY);
            dup2 (quiet, STDOUT_FILENO);
            dup2 (quiet, STDERR_FILENO);
            execl (program->c_str(), "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen,
                   "-nolisten", "tcp", (char*) nullptr);
            _exit (127);
        }
        close (fds[1]);

        // The server writes its display number when it is ready.
        std::string number;
        pollfd ready { fds[0], POLLIN, 0 };
        char c = 0;
        while (pid > 0 && poll (&ready, 1, 10000) > 0 && read (fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        close (fds[0]);

        if (! number.empty())
            display = ":" + number;
    }

    ~XvfbServer()
    {
        if (pid > 0)
        {
            kill (pid, SIGTERM);
            waitpid (pid, nullptr, 0);
        }
    }

    XvfbServer (const XvfbServer&) = delete;
    XvfbServer& operator= (const XvfbServer&) = delete;

    // ":N" once the server runs; empty when it could not be started.
    std::string display;

private:
    static std::optional<std::filesystem::path> find (const char* name)
    {
        const char* path = std::getenv ("PATH");
        std::istringstream folders (path != nullptr ? path : "/usr/bin:/bin");
        for (std::string folder; std::getline (folders, folder, ':');)
        {
            const auto candidate = std::filesystem::path (folder) / name;
            if (! folder.empty() && access (candidate.c_str(), X_OK) == 0)
                return candidate;
        }
        return std::nullopt;
    }

    pid_t pid = -1;
};
