// SafeFile: temporary file, flush, fsync, close, rename; undo on failure.
#include "host/files/safe_file.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <utility>

#include <fcntl.h>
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
    temporary = directoryOf(path) + "." + baseNameOf(path) + ".tmp" + std::to_string(::getpid()) + "-" +
                std::to_string(counter++);
    // 0666 less the umask, the mode an ordinary new file gets.
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

}  // namespace

SafeFile::SafeFile(std::string path) : path_(std::move(path)) {
  if (path_.empty() || path_.back() == '/') {
    errno = EISDIR;
    failWithErrno("not a file name");
    return;
  }
  const int fd = createTemporary(path_, temporary_);
  if (fd < 0) {
    temporary_.clear();
    failWithErrno("cannot create a file beside it");
    return;
  }
  file_ = ::fdopen(fd, "wb");
  if (file_ == nullptr) {
    const int saved = errno;
    ::close(fd);
    errno = saved;
    failWithErrno("cannot open");
  }
}

SafeFile::~SafeFile() { discard(); }

void SafeFile::failWithErrno(const char* what) {
  const int saved = errno;
  if (ok()) error_ = path_ + ": " + what + ": " + std::strerror(saved);
  discard();
}

void SafeFile::fail(const std::string& reason) {
  if (ok()) error_ = path_ + ": " + reason;
  discard();
}

void SafeFile::discard() {
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
  temporary_.clear();
}

bool SafeFile::write(const void* data, std::size_t size) {
  if (!ok()) return false;
  if (size > 0 && std::fwrite(data, 1, size, file_) != size) failWithErrno("cannot write");
  return ok();
}

bool SafeFile::seek(long offset) {
  if (!ok()) return false;
  if (std::fseek(file_, offset, SEEK_SET) != 0) failWithErrno("cannot write");
  return ok();
}

bool SafeFile::commit() {
  if (!ok()) return false;
  std::FILE* file = file_;
  file_ = nullptr;
  const char* failed = nullptr;
  if (std::fflush(file) != 0)
    failed = "cannot write";
  else if (::fsync(::fileno(file)) != 0)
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
  if (::rename(temporary_.c_str(), path_.c_str()) != 0) {
    failWithErrno("cannot replace");
    return false;
  }
  temporary_.clear();
  // Make the rename itself last; a directory that cannot be synced loses nothing we wrote.
  const std::string directory = directoryOf(path_);
  const int dirFd = ::open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd >= 0) {
    ::fsync(dirFd);
    ::close(dirFd);
  }
  return true;
}

bool writeFileSafely(const std::string& path, std::string_view bytes, std::string& error) {
  SafeFile file(path);
  if (file.write(bytes) && file.commit()) return true;
  error = file.error();
  return false;
}

}  // namespace vortaki
