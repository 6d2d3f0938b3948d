/*
 * Puts the host's window on top of Win32, with its state in the Connection that the constructor
 * allocates. The handle in it stays null until the first show, which creates the window where
 * moveTo last put it; later calls to show only resize and show it again. Callers give sizes of the
 * client area, and these are widened by the frame before they reach Windows. Messages are taken
 * from the calling thread's queue, so processEvents has to run on the thread that called show
 * first. Screenshots are copied into a bitmap in memory and turned into RGB bytes for the PNG
 * writer.
 */
#include "host_window.h"

#include "host_error.h"
#include "png_writer.h"

#include <windows.h>

#include <vector>

namespace {

const wchar_t* const kWindowClass = L"VsthostEditorParent";

LRESULT CALLBACK windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Closing is the host's decision (effEditClose first), never the window's.
    if (message == WM_CLOSE) return 0;
    return DefWindowProcW(window, message, wParam, lParam);
}

void registerWindowClass() {
    // The static runs the registration once per process, since registering the same class name a
    // second time would fail. The result is kept: after a failure each later window throws as
    // well.
    static const bool registered = [] {
        WNDCLASSEXW windowClass = {};
        windowClass.cbSize = sizeof windowClass;
        windowClass.lpfnWndProc = windowProcedure;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
        // Parts of the client area that no editor covers are erased to black.
        windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
        windowClass.lpszClassName = kWindowClass;
        return RegisterClassExW(&windowClass) != 0;
    }();
    if (!registered) throw HostError("cannot register the host's window class");
}

// There is no sizing border or maximise box, so the user cannot drag the window to a size the
// editor did not ask for.
constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;

// The outer size of a window whose client area is width x height.
SIZE outerSize(int width, int height) {
    RECT rect = {0, 0, width, height};
    // Grows the rectangle outwards, so left and top become negative and only the differences are
    // useful. With a frame of 8 pixels and 31 above the client area, 400 x 300 becomes (-8, -31,
    // 408, 308), which gives 416 x 339. FALSE means there is no menu bar to count.
    AdjustWindowRect(&rect, kStyle, FALSE);
    return {rect.right - rect.left, rect.bottom - rect.top};
}

}  // namespace

struct HostWindow::Connection {
    HWND window = nullptr;
    // The client area last asked for, without the frame.
    HostWindowSize size;
    int x = 0;
    int y = 0;
};

HostWindow::HostWindow(bool /*installErrorHandler*/) : x_(std::make_unique<Connection>()) {
    registerWindowClass();
}

HostWindow::~HostWindow() {
    // Windows destroys child windows along with their parent, so an editor should be closed before
    // this runs. DestroyWindow works only on the thread that created the window.
    if (x_->window != nullptr) DestroyWindow(x_->window);
}

void HostWindow::show(int width, int height) {
    // Checked before anything changes, so a refused size leaves an existing window as it was.
    // 16384 is still accepted, 16385 is not.
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384)
        throw HostError("editor size " + std::to_string(width) + " x " + std::to_string(height) + " is not usable");
    if (x_->window == nullptr) {
        const SIZE outer = outerSize(width, height);
        // The style lacks WS_VISIBLE, so the window stays hidden until ShowWindow below.
        x_->window = CreateWindowExW(0, kWindowClass, L"vsthost", kStyle, x_->x, x_->y, outer.cx, outer.cy, nullptr, nullptr,
                                     GetModuleHandleW(nullptr), nullptr);
        if (x_->window == nullptr) throw HostError("cannot create the host's window");
        x_->size = {width, height};
    } else {
        resize(width, height);
    }
    ShowWindow(x_->window, SW_SHOWNORMAL);
    // Paints at once instead of waiting for the next processEvents.
    UpdateWindow(x_->window);
}

void HostWindow::resize(int width, int height) {
    // Unlike show, this ignores unusable sizes and calls that come before the window exists.
    if (x_->window == nullptr || width <= 0 || height <= 0) return;
    const SIZE outer = outerSize(width, height);
    // SWP_NOMOVE makes Windows ignore the two zeros; without it each resize would throw the window
    // back to the screen's corner.
    SetWindowPos(x_->window, nullptr, 0, 0, outer.cx, outer.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    x_->size = {width, height};
}

void HostWindow::moveTo(int x, int y) {
    x_->x = x;
    x_->y = y;
    if (x_->window != nullptr)
        SetWindowPos(x_->window, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void* HostWindow::handle() const {
    return x_->window;
}

void HostWindow::processEvents() {
    MSG message;
    // PeekMessageW returns at once when the queue is empty, where GetMessageW would block the
    // host's loop.
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

HostWindowSize HostWindow::childSize() const {
    if (x_->window == nullptr) return {};
    const HWND child = GetWindow(x_->window, GW_CHILD);
    RECT rect;
    if (child == nullptr || !GetWindowRect(child, &rect)) return {};
    // The rectangle is in screen coordinates, but the differences are the size wherever the window
    // stands.
    return {static_cast<int>(rect.right - rect.left), static_cast<int>(rect.bottom - rect.top)};
}

HostWindowSize HostWindow::saveScreenshot(const std::string& path) const {
    if (x_->window == nullptr) throw HostError("no window to take a screenshot of");
    RECT client;
    GetClientRect(x_->window, &client);
    const int width = client.right - client.left;
    const int height = client.bottom - client.top;
    if (width <= 0 || height <= 0) throw HostError("the window has no area to take a screenshot of");

    // The window's own device context, children not clipped out, reads what
    // the editor drew inside it.
    const HDC source = GetDCEx(x_->window, nullptr, DCX_CACHE);
    const HDC memory = CreateCompatibleDC(source);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top row first
    info.bmiHeader.biPlanes = 1;
    // Four bytes a pixel keep each row aligned without padding, so the loop below can index the
    // pixels as one run.
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    const HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    bool copied = false;
    if (bitmap != nullptr) {
        const HGDIOBJ previous = SelectObject(memory, bitmap);
        copied = BitBlt(memory, 0, 0, width, height, source, 0, 0, SRCCOPY) != 0;
        // GDI may batch its drawing; the flush makes sure the copy is finished before the bits are
        // read directly.
        GdiFlush();
        // A bitmap cannot be deleted while it is selected into a device context.
        SelectObject(memory, previous);
    }

    std::vector<uint8_t> rgb;
    if (copied) {
        rgb.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
        // The memory belongs to the bitmap, so it is converted before DeleteObject. Pixels lie as
        // blue, green, red, unused: pixel 1 takes bytes 4 to 7, and its red is byte 6.
        const auto* bgrx = static_cast<const uint8_t*>(bits);
        for (size_t pixel = 0, at = 0; pixel < static_cast<size_t>(width) * static_cast<size_t>(height); ++pixel) {
            rgb[at++] = bgrx[pixel * 4 + 2];
            rgb[at++] = bgrx[pixel * 4 + 1];
            rgb[at++] = bgrx[pixel * 4 + 0];
        }
    }
    if (bitmap != nullptr) DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(x_->window, source);
    // Thrown only now, so that the GDI objects are released on failure too.
    if (!copied) throw HostError("cannot read the window's contents");

    writeRgbPng(path, width, height, rgb);
    return {width, height};
}

int HostWindow::errorCount() {
    return 0;
}
