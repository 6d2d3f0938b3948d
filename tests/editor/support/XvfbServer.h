#pragma once

// A private Xvfb for one test: a bare X server with no window manager and no
// other client, on a free display number from 100 up.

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

        // Never display 0, where every client without DISPLAY would find
        // this server and lose its connection when the server goes; from a
        // number of its own for each process, the next when one is taken.
        const int first = 100 + (int) (getpid() % 800);
        for (int number = first; number < first + 50 && display.empty(); ++number)
            start (*program, number, screen);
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
    void start (const std::filesystem::path& program, int number, const char* screen)
    {
        int fds[2];
        if (pipe (fds) != 0)
            return;

        const std::string name = ":" + std::to_string (number);
        pid = fork();
        if (pid == 0)
        {
            close (fds[0]);
            const std::string fd = std::to_string (fds[1]);
            const int quiet = open ("/dev/null", O_WRONLY);
            dup2 (quiet, STDOUT_FILENO);
            dup2 (quiet, STDERR_FILENO);
            execl (program.c_str(), "Xvfb", name.c_str(), "-displayfd", fd.c_str(), "-screen", "0", screen,
                   "-nolisten", "tcp", (char*) nullptr);
            _exit (127);
        }
        close (fds[1]);

        // The server writes its display number once it is ready; the pipe
        // closes without it when the number is taken.
        std::string written;
        pollfd ready { fds[0], POLLIN, 0 };
        char c = 0;
        while (pid > 0 && poll (&ready, 1, 10000) > 0 && read (fds[0], &c, 1) == 1 && c != '\n')
            written += c;
        close (fds[0]);

        if (written == std::to_string (number))
        {
            display = name;
            return;
        }
        if (pid > 0)
        {
            kill (pid, SIGTERM);
            waitpid (pid, nullptr, 0);
        }
        pid = -1;
    }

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
