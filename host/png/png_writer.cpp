// PNG output through libpng: 8-bit RGB, no interlace, best compression
// (the pictures are flat colour and compress to a few kilobytes).
#include "host/png/png_writer.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>

namespace vortaki {

namespace {

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

// libpng reports a fatal error by longjmp; nothing with a destructor may be
// live between setjmp and the write, so the work is kept in this plain function.
bool writeRows(std::FILE* file, png_bytepp rows, int width, int height) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file);
  png_set_compression_level(png, 9);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  png_write_image(png, rows);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

bool writePng(const std::string& path, const std::vector<std::uint8_t>& rgb, int width, int height, std::string& error) {
  if (width <= 0 || height <= 0 || rgb.size() != static_cast<std::size_t>(width) * height * 3) {
    error = "picture of " + std::to_string(width) + " x " + std::to_string(height) + " has " +
            std::to_string(rgb.size()) + " bytes";
    return false;
  }
  std::vector<png_bytep> rows(static_cast<std::size_t>(height));
  for (int y = 0; y < height; ++y)
    rows[static_cast<std::size_t>(y)] = const_cast<png_bytep>(rgb.data() + static_cast<std::size_t>(y) * width * 3);

  std::FILE* raw = std::fopen(path.c_str(), "wb");
  if (raw == nullptr) {
    error = std::strerror(errno);
    return false;
  }
  std::unique_ptr<std::FILE, FileCloser> file(raw);
  if (!writeRows(file.get(), rows.data(), width, height)) {
    error = "PNG encoding failed";
    return false;
  }
  if (std::fflush(file.get()) != 0 || std::ferror(file.get())) {
    error = std::strerror(errno);
    return false;
  }
  if (std::fclose(file.release()) != 0) {
    error = std::strerror(errno);
    return false;
  }
  return true;
}

}  // namespace vortaki
