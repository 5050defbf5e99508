// Screenshots: the picture through the palette, as the replay tool writes
// it (whole: a temporary beside it, then renamed).
#include "host/window/screenshot.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <vector>

#include "host/png/png_writer.h"
#include "host/picture/picture.h"
#include "host/window/user_dirs.h"

namespace vortaki {

std::string picturesFolder() {
  const char* homeVariable = std::getenv("HOME");
  const std::string home = homeVariable != nullptr && homeVariable[0] == '/' ? homeVariable : "";
  if (const std::string file = userDirsFile(); !file.empty()) {
    std::ifstream in(file);
    std::ostringstream text;
    text << in.rdbuf();
    if (const std::optional<std::string> named = userDirFromText(text.str(), "XDG_PICTURES_DIR", home)) return *named;
  }
  const char* pictures = std::getenv("XDG_PICTURES_DIR");
  if (pictures != nullptr && pictures[0] == '/') return pictures;
  if (!home.empty()) return home + "/Pictures";
  return "";
}

std::string screenshotName(std::time_t when) {
  std::tm local{};
  localtime_r(&when, &local);
  char name[40];
  std::strftime(name, sizeof name, "vortaki-%Y%m%d-%H%M%S", &local);
  return std::string(name) + ".png";
}

std::string saveScreenshot(const Frame& frame, const std::string& folder, std::time_t when, std::string& error) {
  if (folder.empty()) {
    error = "no pictures folder (neither XDG_PICTURES_DIR nor HOME is set)";
    return "";
  }
  for (std::size_t slash = folder.find('/', 1); slash != std::string::npos; slash = folder.find('/', slash + 1)) {
    mkdir(folder.substr(0, slash).c_str(), 0755);
  }
  mkdir(folder.c_str(), 0755);
  std::vector<std::uint8_t> rgb;
  int width = 0, height = 0;
  frameToRgb(frame, rgb, width, height);
  // The first free name: no screenshot is ever replaced.
  const std::string stem = screenshotName(when);
  std::string path;
  struct stat taken;
  for (int n = 1; n < 100 && path.empty(); ++n) {
    path = folder + "/" + (n == 1 ? stem : stem.substr(0, stem.size() - 4) + "-" + std::to_string(n) + ".png");
    if (stat(path.c_str(), &taken) == 0) path.clear();
  }
  if (path.empty()) {
    error = "too many screenshots in the same second";
    return "";
  }
  if (!writePng(path, rgb, width, height, error)) return "";
  return path;
}

}  // namespace vortaki
