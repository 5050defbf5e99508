// A file that replaces its target only whole. The bytes go to a temporary
// file beside the target (same directory, so the rename cannot cross file
// systems); commit() flushes it, syncs it to disk, checks every step and then
// renames it over the target. On any failure the temporary is removed and
// the old file, if there was one, is left exactly as it was.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

namespace vortaki {

class SafeFile {
 public:
  // Creates the temporary file; a failure shows in ok() and error().
  explicit SafeFile(std::string path);
  ~SafeFile();  // an uncommitted temporary is removed
  SafeFile(const SafeFile&) = delete;
  SafeFile& operator=(const SafeFile&) = delete;

  // Each returns false once anything has failed; the first failure is kept.
  bool write(const void* data, std::size_t size);
  bool write(std::string_view bytes) { return write(bytes.data(), bytes.size()); }
  bool seek(long offset);  // from the start, to patch a header written early

  // Records a failure found by the caller (an encoder's), so commit() refuses.
  void fail(const std::string& reason);

  // Puts the file in place. False on any failure, the reason in error().
  bool commit();

  bool ok() const { return error_.empty(); }
  // "FILE: what failed: the system's reason", naming the target, not the temporary.
  const std::string& error() const { return error_; }
  const std::string& path() const { return path_; }

 private:
  void failWithErrno(const char* what);
  void discard();

  std::string path_;
  std::string temporary_;
  std::FILE* file_ = nullptr;
  std::string error_;
};

// The whole of `bytes` as the file at `path`, safely. False, with the
// message in `error`, on failure.
bool writeFileSafely(const std::string& path, std::string_view bytes, std::string& error);

}  // namespace vortaki
