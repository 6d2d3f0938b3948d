/*
 * Checks the pixel buffer against the stated size, then writes it through libpng as a
 * non-interlaced PNG, one row at a time.
 */
#include "png_writer.h"

#include "host_error.h"

#include <png.h>

#include <cstdio>
#include <memory>

namespace {

struct FileCloser {
    void operator()(FILE* file) const { std::fclose(file); }
};

}  // namespace

void writeRgbPng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgb) {
    // Testing the signs first makes the casts to size_t meaningful, and casting before multiplying
    // avoids int overflow. A 2 x 2 picture needs exactly 12 bytes.
    if (width <= 0 || height <= 0 || rgb.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 3)
        throw HostError("picture of " + std::to_string(width) + " x " + std::to_string(height) +
                        " does not match its pixels");

    std::unique_ptr<FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
    if (!file) throw HostError("cannot write '" + path + "'");

    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    // If the first create call fails, info stays null too, so one test covers both failures.
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        throw HostError("cannot start a PNG writer");
    }
    // libpng reports its errors by longjmp: nothing with a destructor may be
    // created between here and the end.
    if (setjmp(png_jmpbuf(png))) {
        // Reached when a later libpng call fails and jumps back to setjmp; the file itself is
        // closed by its unique_ptr as the exception leaves.
        png_destroy_write_struct(&png, &info);
        throw HostError("cannot write the PNG file '" + path + "'");
    }
    png_init_io(png, file.get());
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y)
        png_write_row(png, rgb.data() + static_cast<size_t>(y) * static_cast<size_t>(width) * 3);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
}
