// Screenshots: the picture through the palette, as the replay tool writes
// it (whole: a temporary beside it, then renamed).
#include "host/window/screenshot.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <vector>

#include "host/files/make_folders.h"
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
  if (const int failed = makeFolders(folder); failed != 0) {
    error = folder + ": cannot make the folder: " + std::strerror(failed);
    return "";
  }
  std::vector<std::uint8_t> rgb;
  int width = 0, height = 0;
  frameToRgb(frame, rgb, width, height);
  // The first free name, claimed by making the file: no screenshot is ever
  // replaced, not even one another game takes in the same second. The
  // picture then replaces the empty file whole.
  const std::string stem = screenshotName(when);
  std::string path;
  for (int n = 1; n < 100 && path.empty(); ++n) {
    path = folder + "/" + (n == 1 ? stem : stem.substr(0, stem.size() - 4) + "-" + std::to_string(n) + ".png");
    const int claimed = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (claimed < 0 && errno != EEXIST) {
      error = path + ": " + std::strerror(errno);
      return "";
    }
    if (claimed < 0) path.clear();
    else close(claimed);
  }
  if (path.empty()) {
    error = "too many screenshots in the same second";
    return "";
  }
  if (!writePng(path, rgb, width, height, error)) {
    unlink(path.c_str());
    return "";
  }
  return path;
}

}  // namespace vortaki
