// Makes sure the window-manager atoms exist on the X server before JUCE
// connects to it.
//
// JUCE looks these atoms up once, when its X connection is made as the
// plug-in library is entered, and only if they already exist; a window manager
// normally made them long before. On a server without one (a bare Xvfb, a
// kiosk) they are missing, JUCE then sets WM_PROTOCOLS with atom 0 when the
// editor opens, the server answers BadAtom and, since JUCE installs no X error
// handler inside a plug-in, Xlib's default handler ends the host's process.
//
// So when the library loads, before any JUCE code runs, a connection of our own
// creates whichever of them are missing. A server forgets its atoms when its
// last client leaves, and the host need not be connected yet, so that
// connection stays open while the library is loaded whenever it had to create
// any: it keeps the atoms alive until JUCE's own connection, and every later
// one after an instance is closed and another opened, has found them.

#include <juce_core/juce_core.h>

#if JUCE_LINUX || JUCE_BSD

namespace
{

// Exactly those JUCE looks up without creating them.
const char* const atomNames[] = {
    "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING", "WM_CHANGE_STATE",
    "WM_STATE", "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN",
};
constexpr int numAtoms = (int) (sizeof (atomNames) / sizeof (atomNames[0]));

// Xlib reached as JUCE reaches it, through the shared library at run time, so
// the plug-in still loads where no X library is installed.
class WindowManagerAtoms
{
public:
    WindowManagerAtoms()
    {
        if (! xlib.open ("libX11.so.6"))
            return;

        using InitThreads = int (*)();
        using OpenDisplay = void* (*) (const char*);
        using InternAtoms = int (*) (void*, char**, int, int, unsigned long*);

        const auto initThreads = reinterpret_cast<InitThreads> (xlib.getFunction ("XInitThreads"));
        const auto openDisplay = reinterpret_cast<OpenDisplay> (xlib.getFunction ("XOpenDisplay"));
        const auto internAtoms = reinterpret_cast<InternAtoms> (xlib.getFunction ("XInternAtoms"));
        closeDisplay = reinterpret_cast<CloseDisplay> (xlib.getFunction ("XCloseDisplay"));

        if (initThreads == nullptr || openDisplay == nullptr || internAtoms == nullptr || closeDisplay == nullptr)
            return;

        // JUCE makes its X connections from several threads and asks for
        // Xlib's thread support before its first call; so must the first
        // Xlib call in the process.
        initThreads();

        // The server JUCE will connect to, by JUCE's own rule.
        auto name = juce::SystemStats::getEnvironmentVariable ("DISPLAY", {});
        if (name.isEmpty())
            name = ":0.0";

        display = openDisplay (name.toRawUTF8());
        if (display == nullptr)
            return;

        char* names[numAtoms];
        for (int i = 0; i < numAtoms; ++i)
            names[i] = const_cast<char*> (atomNames[i]);

        unsigned long atoms[numAtoms] {};
        internAtoms (display, names, numAtoms, 1, atoms);

        bool allExist = true;
        for (const auto atom : atoms)
            allExist = allExist && atom != 0;

        if (allExist)
        {
            release();
            return;
        }

        // A round trip: when it returns the atoms exist on the server.
        internAtoms (display, names, numAtoms, 0, atoms);
    }

    ~WindowManagerAtoms() { release(); }

private:
    using CloseDisplay = int (*) (void*);

    void release()
    {
        if (display != nullptr)
            closeDisplay (display);
        display = nullptr;
    }

    juce::DynamicLibrary xlib;
    CloseDisplay closeDisplay = nullptr;
    void* display = nullptr;

    JUCE_DECLARE_NON_COPYABLE (WindowManagerAtoms)
};

const WindowManagerAtoms windowManagerAtoms;

} // namespace

#endif
