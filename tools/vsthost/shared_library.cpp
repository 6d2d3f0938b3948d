#include "shared_library.h"

#include "host_error.h"

#include <dlfcn.h>

namespace {
// dlopen searches the library path for a bare file name, which would make
// `vsthost info varnel64.so` miss the file in the current directory.
std::string pathForLoader(const std::string& path) {
    if (path.find('/') == std::string::npos) return "./" + path;
    return path;
}
}  // namespace

SharedLibrary::SharedLibrary(const std::string& path) {
    dlerror();
    handle_ = dlopen(pathForLoader(path).c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr) {
        const char* reason = dlerror();
        throw HostError("cannot load plug-in '" + path + "': " + (reason != nullptr ? reason : "unknown reason"));
    }
}

SharedLibrary::~SharedLibrary() {
    close();
}

void* SharedLibrary::symbol(const char* name) const {
    if (handle_ == nullptr) return nullptr;
    dlerror();
    return dlsym(handle_, name);
}

void SharedLibrary::close() {
    if (handle_ != nullptr) dlclose(handle_);
    handle_ = nullptr;
}
