// Owns one loaded library: a dlopen handle, or an HMODULE on Windows.
#pragma once

#include <string>

class SharedLibrary {
public:
    // Throws HostError with the loader's own explanation on failure.
    explicit SharedLibrary(const std::string& path);
    ~SharedLibrary();
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;

    // Null when the library (or what it depends on) has no such symbol.
    void* symbol(const char* name) const;
    void close();

private:
    void* handle_ = nullptr;
};
