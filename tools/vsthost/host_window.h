// The host's own window that a plug-in's editor is opened into: a plain
// top-level window, the events of the host's own thread or connection, and
// screenshots. An X11 window on Linux (host_window_x11.cpp), a Win32 one on
// Windows (host_window_win32.cpp).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

struct HostWindowSize {
    int width = 0;
    int height = 0;
};

class HostWindow {
public:
    // On X11, opens its own connection to the server DISPLAY names. Without the
    // error handler an X error ends the process through Xlib's default handler,
    // as in a host that installs none. Windows has no such errors.
    explicit HostWindow(bool installErrorHandler);
    ~HostWindow();
    HostWindow(const HostWindow&) = delete;
    HostWindow& operator=(const HostWindow&) = delete;

    // Creates the window on first use, else resizes it; then maps it.
    void show(int width, int height);
    void resize(int width, int height);
    // Where the window stands on the screen, its top-left corner; (0, 0)
    // unless moved. Takes effect at once, or when the window is created.
    void moveTo(int x, int y);

    // The X window id or the HWND, as effEditOpen wants it.
    void* handle() const;

    // Handles what has arrived on the host's own connection, or dispatches the
    // messages queued for this thread's windows (the editor's among them).
    void processEvents();

    // The size of the editor's window inside ours (its first child), or 0 x 0.
    HostWindowSize childSize() const;

    // The window's contents, children included, as an RGB PNG file.
    HostWindowSize saveScreenshot(const std::string& path) const;

    // X errors the handler has seen, from any connection of the process (0 on Windows).
    static int errorCount();

private:
    struct Connection;
    std::unique_ptr<Connection> x_;
};
