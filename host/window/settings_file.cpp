// The settings file's reading and first writing on POSIX systems.
#include "host/window/settings_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "host/files/make_folders.h"
#include "host/files/write_all.h"
#include "host/window/settings.h"

namespace vortaki {

// Writes the default file whole (a temporary beside it, then linked into
// place, which fails rather than replace a file that appeared meanwhile),
// with the mode the umask gives a new file.
std::string writeNewSettingsFile(const std::string& path, const std::string& text) {
  const std::size_t slash = path.rfind('/');
  if (slash != std::string::npos && slash > 0) {
    if (const int failed = makeFolders(path.substr(0, slash)); failed != 0) return std::strerror(failed);
  }
  const std::string temporary = path + ".new" + std::to_string(getpid());
  const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return std::strerror(errno);
  int error = writeAll(fd, text.data(), text.size());
  if (error == 0 && fsync(fd) != 0) error = errno;
  close(fd);
  std::string problem;
  if (error != 0) problem = std::strerror(error);
  else if (link(temporary.c_str(), path.c_str()) != 0 && errno != EEXIST) problem = std::strerror(errno);
  unlink(temporary.c_str());
  return problem;
}

// The whole file, or what stopped it. Only a regular file is read, and only
// up to kMaxSettingsBytes: a link to a device or a pipe would otherwise
// block the game before its window, or read without end. The open does not
// wait for a pipe's writer.
std::string readSettingsFile(const std::string& path, std::string& text, int& error) {
  error = 0;
  const std::string tooLarge = "larger than " + std::to_string(kMaxSettingsBytes / 1024) + " kB";
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    error = errno;
    return std::strerror(error);
  }
  struct stat st{};
  std::string problem;
  if (fstat(fd, &st) != 0) problem = std::strerror(errno);
  else if (S_ISDIR(st.st_mode)) problem = std::strerror(EISDIR);
  else if (!S_ISREG(st.st_mode)) problem = "not a regular file";
  else if (static_cast<std::size_t>(st.st_size) > kMaxSettingsBytes) problem = tooLarge;
  char buffer[4096];
  while (problem.empty()) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) problem = std::strerror(errno);
    if (n <= 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
    // It grew while it was read.
    if (text.size() > kMaxSettingsBytes) problem = tooLarge;
  }
  close(fd);
  if (!problem.empty()) std::string().swap(text);
  return problem;
}

}  // namespace vortaki
