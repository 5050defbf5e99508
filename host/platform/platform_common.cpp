// The parts of the platform interface that the standard library makes the
// same everywhere: a char8_t path is UTF-8 on every system.
#include "host/platform/platform.h"

namespace vortaki::platform {

std::filesystem::path pathOf(const std::string& utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string utf8Of(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

}  // namespace vortaki::platform
