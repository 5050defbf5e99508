// Writing a picture as an 8-bit RGB PNG.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/files/safe_file.h"

namespace vortaki {

// `rgb` holds width x height pixels of three bytes, row-major. The file
// carries no time or other varying chunk, so the same picture gives the same
// bytes. It replaces an old file only whole. Returns false, with a message
// naming the file and the reason in `error`, when the file cannot be written.
// libpng's own messages go into `error`, never to the terminal.
bool writePng(const std::string& path, const std::vector<std::uint8_t>& rgb, int width, int height, std::string& error,
              SafeFile::Dash dash = SafeFile::Dash::isAName);

}  // namespace vortaki
