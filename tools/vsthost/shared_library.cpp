/*
 * Loads a dynamic library through the platform's loader, looks up its symbols by name and unloads
 * it again. Construction either ends with a non-null handle or throws HostError, so an object
 * starts out loaded. close() releases the library and clears the handle; after that symbol()
 * returns null, a second close() does nothing, and pointers fetched earlier must no longer be
 * used.
 */
#include "shared_library.h"

#include "host_error.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace {

#ifdef _WIN32
std::string lastErrorText() {
    const DWORD code = GetLastError();
    char* text = nullptr;
    const DWORD length = FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                            FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr, code, 0, reinterpret_cast<char*>(&text), 0, nullptr);
    std::string reason = length > 0 && text != nullptr ? std::string(text, length) : "error " + std::to_string(code);
    if (text != nullptr) LocalFree(text);
    while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r' || reason.back() == ' '))
        reason.pop_back();
    return reason;
}
#else
// dlopen searches the library path for a bare file name, which would make
// `vsthost info varnel64.so` miss the file in the current directory.
std::string pathForLoader(const std::string& path) {
    if (path.find('/') == std::string::npos) return "./" + path;
    return path;
}
#endif

}  // namespace

SharedLibrary::SharedLibrary(const std::string& path) {
#ifdef _WIN32
    // No error dialog box: a failed load is reported like any other error.
    const UINT previousMode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    handle_ = LoadLibraryA(path.c_str());
    // The error text is read before the mode is restored, since a further system call may
    // overwrite the thread's last error code.
    const std::string reason = handle_ == nullptr ? lastErrorText() : std::string();
    SetErrorMode(previousMode);
    if (handle_ == nullptr) throw HostError("cannot load plug-in '" + path + "': " + reason);
#else
    // Clears an error left by an earlier call, so the text read after a failure belongs to this
    // dlopen.
    dlerror();
    // RTLD_NOW makes unresolved functions fail here instead of at their first call; RTLD_LOCAL
    // keeps the library's symbols from satisfying those of libraries loaded later.
    handle_ = dlopen(pathForLoader(path).c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr) {
        const char* reason = dlerror();
        throw HostError("cannot load plug-in '" + path + "': " + (reason != nullptr ? reason : "unknown reason"));
    }
#endif
}

SharedLibrary::~SharedLibrary() {
    close();
}

void* SharedLibrary::symbol(const char* name) const {
    if (handle_ == nullptr) return nullptr;
#ifdef _WIN32
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle_), name));
#else
    dlerror();
    return dlsym(handle_, name);
#endif
}

void SharedLibrary::close() {
#ifdef _WIN32
    if (handle_ != nullptr) FreeLibrary(static_cast<HMODULE>(handle_));
#else
    if (handle_ != nullptr) dlclose(handle_);
#endif
    handle_ = nullptr;
}
