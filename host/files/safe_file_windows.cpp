// SafeFile on Windows: a temporary beside the target, flushed to disk, then
// moved over the target with MoveFileExW, all through wide-character names.
//
// A file that another program holds open without FILE_SHARE_DELETE (an
// editor, a viewer, a virus scanner looking at it right now) cannot be
// replaced. The move is tried again for about a second, since scanners and
// indexers let go quickly; after that the write fails with "the file is in
// use", the temporary is removed, and the old file is left as it was.
#include "host/files/safe_file.h"

#include <windows.h>
#include <fcntl.h>
#include <io.h>

#include <atomic>
#include <utility>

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
// everyone else, the process id and a counter among our own threads).
HANDLE createTemporary(const std::string& path, std::string& temporary) {
  static std::atomic<unsigned> counter{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    temporary = directoryOf(path) + "." + baseNameOf(path) + ".tmp" + std::to_string(GetCurrentProcessId()) + "-" +
                std::to_string(counter++);
    const HANDLE h = CreateFileW(wideOf(temporary).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_EXISTS) return h;
  }
  return INVALID_HANDLE_VALUE;
}

bool heldByAnother(DWORD error) {
  return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION || error == ERROR_ACCESS_DENIED;
}

}  // namespace

SafeFile::SafeFile(std::string path) : path_(std::move(path)) {
  if (path_.empty() || path_.back() == '/' || path_.back() == '\\') {
    fail("not a file name");
    return;
  }
  const HANDLE h = createTemporary(path_, temporary_);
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

SafeFile::~SafeFile() { discard(); }

void SafeFile::failWithErrno(const char* what) {
  const int saved = errno;
  char reason[128];
  strerror_s(reason, sizeof reason, saved);
  fail(std::string(what) + ": " + reason);
}

void SafeFile::fail(const std::string& reason) {
  if (ok()) error_ = path_ + ": " + reason;
  discard();
}

void SafeFile::discard() {
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
  if (!temporary_.empty()) DeleteFileW(wideOf(temporary_).c_str());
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
  if (std::fflush(file_) != 0) {
    failWithErrno("cannot write");
    return false;
  }
  if (!FlushFileBuffers(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file_))))) {
    fail(std::string("cannot write to disk: ") + systemMessage(GetLastError()));
    return false;
  }
  std::FILE* file = file_;
  file_ = nullptr;
  if (std::fclose(file) != 0) {
    failWithErrno("cannot write");
    return false;
  }
  const std::wstring from = wideOf(temporary_), to = wideOf(path_);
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
  // A directory by that name is "access denied" too, but no other program lets go of it.
  const DWORD attributes = GetFileAttributesW(to.c_str());
  if (heldByAnother(error) && attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY))
    fail("cannot replace: the file is in use by another program");
  else
    fail(std::string("cannot replace: ") + systemMessage(error));
  return false;
}

bool writeFileSafely(const std::string& path, std::string_view bytes, std::string& error) {
  SafeFile file(path);
  if (file.write(bytes) && file.commit()) return true;
  error = file.error();
  return false;
}

}  // namespace vortaki
