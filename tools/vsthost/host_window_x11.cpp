/*
 * Puts the host's window on top of Xlib, with each HostWindow holding a display connection of its
 * own. The window id stays 0 until the first show, which creates the window where moveTo last put
 * it. Xlib buffers requests, so the methods that change the window end with XSync, which lets
 * other connections rely on the result. processEvents drains the connection and records sizes the
 * server reports. Errors are counted in one variable for the whole process, because Xlib has a
 * single error handler for all connections.
 */
#include "host_window.h"

#include "host_error.h"
#include "png_writer.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <atomic>
#include <cstdio>
#include <vector>

namespace {

// Atomic because the handler runs on whichever thread is using the connection that received the
// error.
std::atomic<int> g_errorCount{0};

// Sends no requests on the display, which Xlib forbids inside an error handler.
int reportError(Display* display, XErrorEvent* error) {
    char text[256] = {};
    XGetErrorText(display, error->error_code, text, sizeof text);
    std::fprintf(stderr, "vsthost: X error: %s (request %d, resource 0x%lx)\n", text, error->request_code,
                 error->resourceid);
    ++g_errorCount;
    // Xlib ignores the value. What matters is that the handler returns, since the default one ends
    // the process.
    return 0;
}

// The contribution of one colour channel, as 8 bits, from a visual's mask.
unsigned channelOf(unsigned long pixel, unsigned long mask) {
    // Without this the loop below would never find a set bit.
    if (mask == 0) return 0;
    int shift = 0;
    while (((mask >> shift) & 1) == 0) ++shift;
    // For the mask 0xf800 the shift is 11 and the maximum 31, so a channel value of 16 becomes 16
    // * 255 / 31 = 131. With an 8-bit mask the maximum is 255 and the value comes through
    // unchanged.
    const unsigned long value = (pixel & mask) >> shift;
    const unsigned long maximum = mask >> shift;
    return static_cast<unsigned>(value * 255 / maximum);
}

}  // namespace

struct HostWindow::Connection {
    Display* display = nullptr;
    Window window = 0;
    HostWindowSize size;
    int x = 0;
    int y = 0;
};

HostWindow::HostWindow(bool installErrorHandler) : x_(std::make_unique<Connection>()) {
    // Before the first Xlib call: the plug-in's own connections live on other threads.
    XInitThreads();
    if (installErrorHandler) XSetErrorHandler(reportError);
    x_->display = XOpenDisplay(nullptr);
    // The destructor does not run for an object whose constructor threw, so it can close the
    // display without checking for null.
    if (x_->display == nullptr) throw HostError("cannot open the X display (is DISPLAY set?)");
}

HostWindow::~HostWindow() {
    // The server destroys child windows too, so an editor should be closed before this.
    if (x_->window != 0) XDestroyWindow(x_->display, x_->window);
    XCloseDisplay(x_->display);
}

void HostWindow::show(int width, int height) {
    // X rejects a size of zero, and a negative one would become huge in the casts to unsigned
    // below.
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384)
        throw HostError("editor size " + std::to_string(width) + " x " + std::to_string(height) + " is not usable");
    Display* display = x_->display;
    if (x_->window == 0) {
        const int screen = DefaultScreen(display);
        // Deliberately no WM_PROTOCOLS or other window-manager properties: a
        // host that sets them would create the atoms a plug-in may be missing.
        x_->window = XCreateSimpleWindow(display, RootWindow(display, screen), x_->x, x_->y, static_cast<unsigned>(width),
                                         static_cast<unsigned>(height), 0, BlackPixel(display, screen),
                                         BlackPixel(display, screen));
        XStoreName(display, x_->window, "vsthost");
        // StructureNotifyMask brings the ConfigureNotify events that processEvents reads. Expose
        // events are taken off the queue and dropped.
        XSelectInput(display, x_->window, StructureNotifyMask | ExposureMask);
        x_->size = {width, height};
    } else {
        resize(width, height);
    }
    XMapRaised(display, x_->window);
    // Waits until the server has created and mapped the window. A plug-in uses the id over another
    // connection, where it could otherwise arrive before the window exists. False keeps the queued
    // events for processEvents.
    XSync(display, False);
}

void HostWindow::resize(int width, int height) {
    if (x_->window == 0 || width <= 0 || height <= 0) return;
    XResizeWindow(x_->display, x_->window, static_cast<unsigned>(width), static_cast<unsigned>(height));
    XSync(x_->display, False);
    // The size asked for; a later ConfigureNotify replaces it if the window manager chose another.
    x_->size = {width, height};
}

void HostWindow::moveTo(int x, int y) {
    x_->x = x;
    x_->y = y;
    if (x_->window == 0) return;
    XMoveWindow(x_->display, x_->window, x, y);
    XSync(x_->display, False);
}

void* HostWindow::handle() const {
    // The pointer carries the id's number itself and must not be dereferenced.
    return reinterpret_cast<void*>(static_cast<uintptr_t>(x_->window));
}

void HostWindow::processEvents() {
    // XPending also flushes the output buffer, and its count keeps XNextEvent from blocking on an
    // empty queue.
    while (XPending(x_->display) > 0) {
        XEvent event;
        XNextEvent(x_->display, &event);
        if (event.type == ConfigureNotify && event.xconfigure.window == x_->window)
            x_->size = {event.xconfigure.width, event.xconfigure.height};
    }
}

HostWindowSize HostWindow::childSize() const {
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    HostWindowSize size;
    // Xlib lists children from the bottom of the stack upwards, so the first entry is the lowest
    // one.
    if (x_->window != 0 && XQueryTree(x_->display, x_->window, &root, &parent, &children, &count) && count > 0) {
        XWindowAttributes attributes;
        if (XGetWindowAttributes(x_->display, children[0], &attributes))
            size = {attributes.width, attributes.height};
    }
    // Xlib allocated the list, so it is freed even when the attributes could not be read.
    if (children != nullptr) XFree(children);
    return size;
}

HostWindowSize HostWindow::saveScreenshot(const std::string& path) const {
    if (x_->window == 0) throw HostError("no window to take a screenshot of");
    XWindowAttributes attributes;
    // Asks the server for the present size, since the stored one can lag behind events not yet
    // handled.
    XGetWindowAttributes(x_->display, x_->window, &attributes);
    const int width = attributes.width;
    const int height = attributes.height;

    // Fails when the window is not viewable or reaches beyond the screen. Null comes back only if
    // the error handler returned.
    XImage* image = XGetImage(x_->display, x_->window, 0, 0, static_cast<unsigned>(width),
                              static_cast<unsigned>(height), AllPlanes, ZPixmap);
    if (image == nullptr) throw HostError("cannot read the window's contents");

    const Visual* visual = attributes.visual;
    std::vector<uint8_t> rgb(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
    size_t at = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // XGetPixel hides the image's byte order and depth; the visual's masks then tell where
            // each colour sits.
            const unsigned long pixel = XGetPixel(image, x, y);
            rgb[at++] = static_cast<uint8_t>(channelOf(pixel, visual->red_mask));
            rgb[at++] = static_cast<uint8_t>(channelOf(pixel, visual->green_mask));
            rgb[at++] = static_cast<uint8_t>(channelOf(pixel, visual->blue_mask));
        }
    }
    XDestroyImage(image);

    writeRgbPng(path, width, height, rgb);
    return {width, height};
}

int HostWindow::errorCount() {
    return g_errorCount.load();
}
