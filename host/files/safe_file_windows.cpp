// SafeFile on Windows: a temporary beside the target, flushed to disk, then
// moved over the target with MoveFileExW, all through wide-character names.
// A device (NUL, CON, a named pipe) and "-" for standard output are streams.
//
// A file that another program holds open without FILE_SHARE_DELETE (an
// editor, a viewer, a virus scanner looking at it right now) cannot be
// replaced. The move is tried again for about a second, since scanners and
// indexers let go quickly; after that the write fails with "the file is in
// use", the temporary is removed, and the old file is left as it was.
//
// Windows keeps no Unix modes, and a link is replaced as the file it is
// (links are rare there and need a privilege to make).
#include "host/files/safe_file.h"

#include <windows.h>
#include <fcntl.h>
#include <io.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <utility>

#include "host/files/temporaries.h"
#include "host/platform/wide_text.h"

namespace vortaki {

namespace {

using platform::systemMessage;
using platform::wideOf;

constexpr int kMoveAttempts = 20;
constexpr DWORD kMoveRetryMs = 50;

std::size_t lastSeparator(const std::string& path) { return path.find_last_of("/\\"); }

std::string directoryOf(const std::string& path) {
  const std::size_t slash = lastSeparator(path);
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string baseNameOf(const std::string& path) {
  const std::size_t slash = lastSeparator(path);
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A new file beside `path` that no one else uses (CREATE_NEW against
// everyone else, the process id and a counter among our own threads). It
// may be moved while open, so that commitKeepingOpen can keep writing.
HANDLE createTemporary(const std::string& path, std::string& temporary) {
  static std::atomic<unsigned> counter{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    temporary = temporaryName(directoryOf(path), baseNameOf(path), static_cast<long>(GetCurrentProcessId()), counter++);
    const HANDLE h = CreateFileW(wideOf(temporary).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                 nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_EXISTS) return h;
  }
  return INVALID_HANDLE_VALUE;
}

// The target opened for writing in place when it is a device or a pipe, else null.
HANDLE openDevice(const std::string& path) {
  const HANDLE h = CreateFileW(wideOf(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return nullptr;
  if (GetFileType(h) != FILE_TYPE_DISK) return h;
  CloseHandle(h);
  return nullptr;
}

bool heldByAnother(DWORD error) {
  return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION || error == ERROR_ACCESS_DENIED;
}

}  // namespace

SafeFile::SafeFile(std::string path, Dash dash) : path_(std::move(path)) {
  if (dash == Dash::isStandardOutput && path_ == "-") {
    std::fflush(stdout);
    const int fd = _dup(_fileno(stdout));
    if (fd < 0) failWithErrno("cannot write to standard output");
    else openStream(fd);
    return;
  }
  if (const std::string directory = unwritableOutput(path_); !directory.empty()) {
    error_ = directory;
    return;
  }
  target_ = path_;
  if (const HANDLE device = openDevice(path_)) {
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(device), _O_WRONLY | _O_BINARY);
    if (fd < 0) {
      CloseHandle(device);
      fail("cannot open");
    } else {
      openStream(fd);
    }
    return;
  }
  const HANDLE h = createTemporary(target_, temporary_);
  if (h == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    temporary_.clear();
    fail(std::string("cannot create a file beside it: ") + systemMessage(error));
    return;
  }
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), _O_WRONLY | _O_BINARY);
  file_ = fd < 0 ? nullptr : _fdopen(fd, "wb");
  if (file_ == nullptr) {
    if (fd < 0) CloseHandle(h);
    else _close(fd);
    fail("cannot open");
  }
}

void SafeFile::openStream(int fd) {
  streamed_ = true;
  _setmode(fd, _O_BINARY);
  file_ = _fdopen(fd, "wb");
  if (file_ == nullptr) {
    const int saved = errno;
    _close(fd);
    errno = saved;
    failWithErrno("cannot open");
  }
}

void SafeFile::failWithErrno(const char* what) {
  const int saved = errno;
  char reason[128];
  strerror_s(reason, sizeof reason, saved);
  fail(std::string(what) + ": " + reason);
}

void SafeFile::discard() {
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
  if (!temporary_.empty()) DeleteFileW(wideOf(temporary_).c_str());
  temporary_.clear();
}

bool SafeFile::commit() {
  if (!ok()) return false;
  if (std::fflush(file_) != 0) {
    failWithErrno("cannot write");
    return false;
  }
  if (!streamed_ && !FlushFileBuffers(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file_))))) {
    fail(std::string("cannot write to disk: ") + systemMessage(GetLastError()));
    return false;
  }
  std::FILE* file = file_;
  file_ = nullptr;
  if (std::fclose(file) != 0) {
    failWithErrno("cannot write");
    return false;
  }
  if (streamed_) return true;
  const std::wstring from = wideOf(temporary_), to = wideOf(target_);
  DWORD error = ERROR_SUCCESS;
  for (int attempt = 0; attempt < kMoveAttempts; ++attempt) {
    if (attempt > 0) Sleep(kMoveRetryMs);
    if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      temporary_.clear();
      return true;
    }
    error = GetLastError();
    if (!heldByAnother(error)) break;
  }
  if (heldByAnother(error))
    fail("cannot replace: the file is in use by another program");
  else
    fail(std::string("cannot replace: ") + systemMessage(error));
  return false;
}

int SafeFile::commitKeepingOpen() {
  if (!ok()) return -1;
  // A second handle of the temporary, which stays valid when it is moved into place.
  HANDLE kept = nullptr;
  const HANDLE process = GetCurrentProcess();
  if (!DuplicateHandle(process, reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file_))), process, &kept, 0, FALSE,
                       DUPLICATE_SAME_ACCESS)) {
    fail(std::string("cannot open: ") + systemMessage(GetLastError()));
    return -1;
  }
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(kept), _O_WRONLY | _O_APPEND | _O_BINARY);
  if (fd < 0) {
    CloseHandle(kept);
    fail("cannot open");
    return -1;
  }
  if (commit()) return fd;
  _close(fd);
  return -1;
}

std::string unwritableOutput(const std::string& path) {
  if (path.empty()) return "no file name";
  const DWORD attributes = GetFileAttributesW(wideOf(path).c_str());
  if (path.back() == '/' || path.back() == '\\' ||
      (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)))
    return path + ": " + std::strerror(EISDIR);
  return "";
}

}  // namespace vortaki
