// Screenshots: the picture through the palette, as the replay tool writes
// it (whole: a temporary beside it, then given a free name).
#include "host/window/screenshot.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <system_error>
#include <vector>

#include "host/files/make_folders.h"
#include "host/files/temporaries.h"
#include "host/platform/platform.h"
#include "host/png/png_writer.h"
#include "host/picture/picture.h"
#include "host/window/user_dirs.h"

namespace vortaki {

// The folder user-dirs.dirs names, else the system's own (platform.h).
std::string picturesFolder() {
  const char* homeVariable = std::getenv("HOME");
  const std::string home = homeVariable != nullptr && homeVariable[0] == '/' ? homeVariable : "";
  if (const std::string file = userDirsFile(); !file.empty()) {
    std::ifstream in(platform::pathOf(file));
    std::ostringstream text;
    text << in.rdbuf();
    if (const std::optional<std::string> named = userDirFromText(text.str(), "XDG_PICTURES_DIR", home)) return *named;
  }
  return platform::picturesFolder();
}

std::string screenshotName(std::time_t when) {
  const std::tm local = platform::localTime(when);
  char name[40];
  std::strftime(name, sizeof name, "vortaki-%Y%m%d-%H%M%S", &local);
  return std::string(name) + ".png";
}

std::string saveScreenshot(const Frame& frame, const std::string& folder, std::time_t when, std::string& error) {
  if (folder.empty()) {
    error = "no pictures folder (neither XDG_PICTURES_DIR nor HOME is set)";
    return "";
  }
  if (const int failed = makeFolders(folder); failed != 0) {
    error = folder + ": cannot make the folder: " + std::strerror(failed);
    return "";
  }
  std::vector<std::uint8_t> rgb;
  int width = 0, height = 0;
  frameToRgb(frame, rgb, width, height);
  // The picture is written whole under a name of this process's own, then
  // moved to the first free name, never over a file that is there, so no
  // screenshot is, not even one another game takes in the same second, and
  // none is ever seen half-written.
  const std::string stem = screenshotName(when);
  static std::atomic<unsigned> taken{0};
  const std::string written = temporaryName(folder + "/", stem, getpid(), taken++);
  if (!writePng(written, rgb, width, height, error)) return "";
  std::string path;
  for (int n = 1; n < 100 && path.empty(); ++n) {
    path = folder + "/" + (n == 1 ? stem : stem.substr(0, stem.size() - 4) + "-" + std::to_string(n) + ".png");
    const int failed = platform::moveWithoutReplacing(written, path);
    if (failed == 0) break;
    if (failed != EEXIST) error = path + ": " + std::strerror(failed);
    path.clear();
    if (!error.empty()) break;
  }
  std::error_code ignored;  // a picture no name took: gone, if it can be
  if (path.empty()) std::filesystem::remove(platform::pathOf(written), ignored);
  if (path.empty() && error.empty()) error = "too many screenshots in the same second";
  return path;
}

}  // namespace vortaki
