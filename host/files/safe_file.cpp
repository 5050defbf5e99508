// SafeFile: temporary file, flush, fsync, close, rename; undo on failure.
// Or, for a device or a pipe, a plain stream.
#include "host/files/safe_file.h"

#include "host/files/temporaries.h"

#include <atomic>
#include <cstdlib>
#include <cerrno>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vortaki {

namespace {

// The directory part of `path`, with its slash, or "" for a bare name.
std::string directoryOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string baseNameOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Opens a new file beside `path` that no one else uses: the process id and
// a counter make the name unique among our own threads, O_EXCL against
// everyone else. Returns -1 with errno set on failure.
int createTemporary(const std::string& path, std::string& temporary) {
  static std::atomic<unsigned> counter{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    temporary = temporaryName(directoryOf(path), baseNameOf(path), ::getpid(), counter++);
    // 0666 less the umask, the mode an ordinary new file gets.
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// Where a link that leads nowhere yet would lead: the file it makes. False
// with errno set for a loop of links.
bool followDanglingLinks(std::string& path) {
  for (int depth = 0; depth < 40; ++depth) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return true;
    std::string link(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
    const ssize_t n = ::readlink(path.c_str(), link.data(), link.size());
    if (n < 0) return false;
    link.resize(static_cast<std::size_t>(n));
    path = link.front() == '/' ? link : directoryOf(path) + link;
  }
  errno = ELOOP;
  return false;
}

// Closes `fd`, keeping the errno of the step that failed before.
void closeKeepingErrno(int fd) {
  const int saved = errno;
  ::close(fd);
  errno = saved;
}

// `fd` as a stream; null, with `fd` closed and errno kept, when that fails.
std::FILE* streamOf(int fd) {
  std::FILE* file = ::fdopen(fd, "wb");
  if (file == nullptr) closeKeepingErrno(fd);
  return file;
}

}  // namespace

SafeFile::SafeFile(std::string path, Dash dash) : path_(std::move(path)) {
  if (dash == Dash::isStandardOutput && path_ == "-") {
    const int fd = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0);
    if (fd < 0) failWithErrno("cannot write to standard output");
    else openStream(fd);
    return;
  }
  if (const std::string directory = unwritableOutput(path_); !directory.empty()) {
    error_ = directory;
    return;
  }
  target_ = path_;
  struct stat old {};
  const bool exists = ::stat(path_.c_str(), &old) == 0;
  if (exists && !S_ISREG(old.st_mode)) {
    // A device or a pipe: written where it is. The kernel follows the
    // links, /dev/stdout's to a pipe included.
    const int fd = ::open(path_.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) failWithErrno("cannot open");
    else openStream(fd);
    return;
  }
  if (exists) {
    char* real = ::realpath(path_.c_str(), nullptr);
    if (real == nullptr) {
      failWithErrno("cannot find where it leads");
      return;
    }
    target_ = real;
    std::free(real);
  } else if (!followDanglingLinks(target_)) {
    failWithErrno("cannot follow its link");
    return;
  }
  removeStaleTemporaries(directoryOf(target_));
  const int fd = createTemporary(target_, temporary_);
  if (fd < 0) {
    temporary_.clear();
    failWithErrno("cannot create a file beside it");
    return;
  }
  remembered_ = rememberTemporary(temporary_);
  if (exists && ::fchmod(fd, old.st_mode & 07777) != 0) {
    closeKeepingErrno(fd);
    failWithErrno("cannot keep its mode");
    return;
  }
  file_ = streamOf(fd);
  if (file_ == nullptr) failWithErrno("cannot open");
}

void SafeFile::openStream(int fd) {
  streamed_ = true;
  file_ = streamOf(fd);
  if (file_ == nullptr) failWithErrno("cannot open");
}

void SafeFile::failWithErrno(const char* what) {
  const int saved = errno;
  if (ok()) error_ = path_ + ": " + what + ": " + std::strerror(saved);
  discard();
}

void SafeFile::discard() {
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
  temporary_.clear();
  forgetTemporary(remembered_);
  remembered_ = -1;
}

bool SafeFile::commit() {
  if (!ok()) return false;
  std::FILE* file = file_;
  file_ = nullptr;
  const char* failed = nullptr;
  if (std::fflush(file) != 0)
    failed = "cannot write";
  else if (!streamed_ && ::fsync(::fileno(file)) != 0)
    failed = "cannot write to disk";
  const int saved = errno;
  if (std::fclose(file) != 0 && failed == nullptr) {
    failWithErrno("cannot write");
    return false;
  }
  if (failed != nullptr) {
    errno = saved;
    failWithErrno(failed);
    return false;
  }
  if (streamed_) return true;
  if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
    failWithErrno("cannot replace");
    return false;
  }
  temporary_.clear();
  forgetTemporary(remembered_);
  remembered_ = -1;
  // Make the rename itself last; a directory that cannot be synced loses nothing we wrote.
  const std::string directory = directoryOf(target_);
  const int dirFd = ::open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd >= 0) {
    ::fsync(dirFd);
    ::close(dirFd);
  }
  return true;
}

int SafeFile::commitKeepingOpen() {
  if (!ok()) return -1;
  const int kept = ::fcntl(::fileno(file_), F_DUPFD_CLOEXEC, 0);
  if (kept < 0) {
    failWithErrno("cannot open");
    return -1;
  }
  if (commit()) return kept;
  ::close(kept);
  return -1;
}

std::string unwritableOutput(const std::string& path) {
  struct stat st {};
  if (path.empty()) return "no file name";
  if (path.back() == '/' || (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)))
    return path + ": " + std::strerror(EISDIR);
  return "";
}

}  // namespace vortaki
