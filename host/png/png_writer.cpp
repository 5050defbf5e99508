// PNG output through libpng: 8-bit RGB, no interlace, best compression
// (the pictures are flat colour and compress to a few kilobytes), written
// through SafeFile so a failed write leaves the old picture in place.
#include "host/png/png_writer.h"

#include <png.h>

#include <csetjmp>

#include "host/files/safe_file.h"

namespace vortaki {

namespace {

void writeToFile(png_structp png, png_bytep data, png_size_t length) {
  auto* file = static_cast<SafeFile*>(png_get_io_ptr(png));
  if (!file->write(data, length)) png_error(png, "write failed");
}

void flushNothing(png_structp) {}

// libpng's messages are kept for ours; the error still ends the write.
struct Messages {
  std::string error;
};

void keepError(png_structp png, png_const_charp message) {
  static_cast<Messages*>(png_get_error_ptr(png))->error = message;
  png_longjmp(png, 1);
}

void dropWarning(png_structp, png_const_charp) {}

// libpng reports a fatal error by longjmp; nothing with a destructor may be
// live between setjmp and the write, so the work is kept in this plain function.
bool writeRows(SafeFile* file, png_bytepp rows, int width, int height, Messages* messages) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, messages, keepError, dropWarning);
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
  png_set_write_fn(png, file, writeToFile, flushNothing);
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

bool writePng(const std::string& path, const std::vector<std::uint8_t>& rgb, int width, int height, std::string& error,
              SafeFile::Dash dash) {
  if (width <= 0 || height <= 0 || rgb.size() != static_cast<std::size_t>(width) * height * 3) {
    error = path + ": picture of " + std::to_string(width) + " x " + std::to_string(height) + " has " +
            std::to_string(rgb.size()) + " bytes";
    return false;
  }
  std::vector<png_bytep> rows(static_cast<std::size_t>(height));
  for (int y = 0; y < height; ++y)
    rows[static_cast<std::size_t>(y)] = const_cast<png_bytep>(rgb.data() + static_cast<std::size_t>(y) * width * 3);

  SafeFile file(path, dash);
  Messages messages;
  if (file.ok() && !writeRows(&file, rows.data(), width, height, &messages))
    file.fail("PNG encoding failed" + (messages.error.empty() ? "" : ": " + messages.error));
  if (file.commit()) return true;
  error = file.error();
  return false;
}

}  // namespace vortaki
