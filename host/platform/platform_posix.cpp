// The platform interface on Linux and other POSIX systems.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "host/platform/platform.h"

namespace vortaki::platform {

namespace {

// An environment variable that holds an absolute path, or null.
const char* absoluteVariable(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && value[0] == '/' ? value : nullptr;
}

}  // namespace

std::FILE* openFile(const std::string& utf8, const char* mode) { return std::fopen(utf8.c_str(), mode); }

int createNewFile(const std::string& utf8) {
  return ::open(utf8.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);  // 0666 less the umask
}

int moveWithoutReplacing(const std::string& from, const std::string& to) {
  // A link never replaces a file; the first name then goes.
  if (::link(from.c_str(), to.c_str()) == 0) {
    ::unlink(from.c_str());
    return 0;
  }
  const int failed = errno;
  // A file system without links (FAT): the name is looked up, then taken.
  struct stat st {};
  if (failed != EPERM && failed != EOPNOTSUPP) return failed;
  if (::stat(to.c_str(), &st) == 0) return EEXIST;
  return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

std::vector<std::string> arguments(int argc, char** argv) { return {argv + 1, argv + argc}; }

std::string settingsPath() {
  if (const char* config = absoluteVariable("XDG_CONFIG_HOME")) return std::string(config) + "/vortaki/vortaki.ini";
  if (const char* home = absoluteVariable("HOME")) return std::string(home) + "/.config/vortaki/vortaki.ini";
  return "";
}

std::string picturesFolder() {
  if (const char* pictures = absoluteVariable("XDG_PICTURES_DIR")) return pictures;
  if (const char* home = absoluteVariable("HOME")) return std::string(home) + "/Pictures";
  return "";
}

std::string stateFolder(std::string& error) {
  if (const char* state = absoluteVariable("XDG_STATE_HOME")) return state;
  if (const char* home = absoluteVariable("HOME")) return std::string(home) + "/.local/state";
  error = "no place for recordings: neither XDG_STATE_HOME nor HOME is an absolute path";
  return "";
}

std::tm localTime(std::time_t when) {
  std::tm local{};
  localtime_r(&when, &local);
  return local;
}

void showStartupFailure(const std::string&) {}  // the line on standard error says it

}  // namespace vortaki::platform
