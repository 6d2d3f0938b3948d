// The host's own X11 window that a plug-in's editor is opened into: a plain
// top-level window, the events of the host's own connection, and screenshots.
// Linux only.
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
    // Opens its own connection to the server DISPLAY names. Without the error
    // handler an X error ends the process through Xlib's default handler, as
    // in a host that installs none.
    explicit HostWindow(bool installErrorHandler);
    ~HostWindow();
    HostWindow(const HostWindow&) = delete;
    HostWindow& operator=(const HostWindow&) = delete;

    // Creates the window on first use, else resizes it; then maps it.
    void show(int width, int height);
    void resize(int width, int height);

    // The X window id, as effEditOpen wants it.
    void* handle() const;

    // Handles what has arrived on the host's own connection.
    void processEvents();

    // The size of the editor's window inside ours (its first child), or 0 x 0.
    HostWindowSize childSize() const;

    // The window's contents, children included, as an RGB PNG file.
    HostWindowSize saveScreenshot(const std::string& path) const;

    // X errors the handler has seen, from any connection of the process.
    static int errorCount();

private:
    struct Connection;
    std::unique_ptr<Connection> x_;
};
