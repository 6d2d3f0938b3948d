/*
 * Reads and writes whole files through C streams, turning failures into HostErrors that carry the
 * system's reason. Both write functions share writeAll, and a handle closes the stream when an
 * error is thrown.
 */
#include "file_io.h"

#include "host_error.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

// Uses errno, so call it before anything else can change that.
std::string failure(const std::string& action, const std::string& what, const std::string& path) {
    return "cannot " + action + " " + what + " '" + path + "': " + std::strerror(errno);
}

void writeAll(const std::string& path, const void* data, size_t size, const std::string& what) {
    errno = 0;
    FileHandle file(std::fopen(path.c_str(), "wb"));
    if (!file) throw HostError(failure("create", what, path));
    // Empty data may come with a null pointer, so fwrite is skipped and an empty file results.
    if (size > 0 && std::fwrite(data, 1, size, file.get()) != size) throw HostError(failure("write", what, path));
    // Closing flushes buffered bytes, so a full disk may show up only here. release() keeps the
    // handle from closing the stream again.
    if (std::fclose(file.release()) != 0) throw HostError(failure("write", what, path));
}

}  // namespace

std::vector<unsigned char> readBinaryFile(const std::string& path, size_t maxBytes, const std::string& what) {
    errno = 0;
    FileHandle file(std::fopen(path.c_str(), "rb"));
    if (!file) throw HostError(failure("open", what, path));

    // Reading in pieces rather than trusting a size query keeps pipes and
    // special files bounded too.
    std::vector<unsigned char> bytes;
    unsigned char buffer[65536];
    for (;;) {
        const size_t got = std::fread(buffer, 1, sizeof buffer, file.get());
        // bytes never exceeds maxBytes, so the subtraction cannot wrap. A file of exactly maxBytes
        // passes.
        if (got > maxBytes - bytes.size())
            throw HostError(what + " '" + path + "' is larger than " + std::to_string(maxBytes) + " bytes");
        bytes.insert(bytes.end(), buffer, buffer + got);
        // A short read means end or error; ferror below tells which.
        if (got < sizeof buffer) break;
    }
    if (std::ferror(file.get())) throw HostError(failure("read", what, path));
    return bytes;
}

void writeBinaryFile(const std::string& path, const std::vector<unsigned char>& bytes, const std::string& what) {
    writeAll(path, bytes.data(), bytes.size(), what);
}

void writeTextFile(const std::string& path, const std::string& text, const std::string& what) {
    writeAll(path, text.data(), text.size(), what);
}
