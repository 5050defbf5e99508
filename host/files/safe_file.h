// A file that replaces its target only whole. The bytes go to a temporary
// file beside the target (same directory, so the rename cannot cross file
// systems); commit() flushes it, syncs it to disk, checks every step and then
// renames it over the target, which keeps the old file's mode (a new one
// gets the mode the umask gives). On any failure the temporary is removed
// and the old file, if there was one, is left exactly as it was.
//
// What the target is decides how it is written, as any Unix tool would:
//   - a symbolic link is followed, and the file it leads to replaced whole;
//   - a target that exists and is not a regular file (a device, a pipe,
//     /dev/stdout on a pipe) is written in place, streamed; so is standard
//     output for "-" when the caller allows it;
//   - a directory is refused.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

namespace vortaki {

class SafeFile {
 public:
  enum class Dash { isAName, isStandardOutput };

  // Creates the temporary file, or opens a stream; a failure shows in ok() and error().
  explicit SafeFile(std::string path, Dash dash = Dash::isAName);
  ~SafeFile();  // an uncommitted temporary is removed
  SafeFile(const SafeFile&) = delete;
  SafeFile& operator=(const SafeFile&) = delete;

  // Each returns false once anything has failed; the first failure is kept.
  bool write(const void* data, std::size_t size);
  bool write(std::string_view bytes) { return write(bytes.data(), bytes.size()); }
  bool seek(long offset);  // from the start, to patch a header written early; not on a stream

  // Records a failure found by the caller (an encoder's), so commit() refuses.
  void fail(const std::string& reason);

  // Puts the file in place (a stream: flushes it). False on any failure, the reason in error().
  bool commit();
  // The same, and hands over a descriptor of the file, open for appending
  // what follows (a recording written as it goes). -1 on failure.
  int commitKeepingOpen();

  bool ok() const { return error_.empty(); }
  // Written in place as it goes: what was written is there, whatever follows.
  bool streamed() const { return streamed_; }
  // "FILE: what failed: the system's reason", naming the target, not the temporary.
  const std::string& error() const { return error_; }
  const std::string& path() const { return path_; }

 private:
  void openStream(int fd);
  void failWithErrno(const char* what);
  void discard();

  std::string path_;
  std::string target_;  // where a link leads: the file replaced
  std::string temporary_;
  int remembered_ = -1;  // the temporary's place among those a signal removes
  bool streamed_ = false;
  std::FILE* file_ = nullptr;
  std::string error_;
};

// The whole of `bytes` as the file at `path`, safely. False, with the
// message in `error`, on failure.
bool writeFileSafely(const std::string& path, std::string_view bytes, std::string& error,
                     SafeFile::Dash dash = SafeFile::Dash::isAName);

// What stands at `path` when an output cannot go there at all (a
// directory, a name that ends in '/'), else empty: for a check before a run.
std::string unwritableOutput(const std::string& path);

}  // namespace vortaki
