// What a SafeFile does the same way on every system: writing, patching a
// header, keeping the first failure. Making, streaming and committing the
// file are each system's own (safe_file.cpp, safe_file_windows.cpp).
#include "host/files/safe_file.h"

namespace vortaki {

SafeFile::~SafeFile() { discard(); }

void SafeFile::fail(const std::string& reason) {
  if (ok()) error_ = path_ + ": " + reason;
  discard();
}

bool SafeFile::write(const void* data, std::size_t size) {
  if (!ok()) return false;
  if (size > 0 && std::fwrite(data, 1, size, file_) != size) failWithErrno("cannot write");
  return ok();
}

bool SafeFile::seek(long offset) {
  if (!ok()) return false;
  if (streamed_) {
    fail("cannot seek on a stream");
    return false;
  }
  if (std::fseek(file_, offset, SEEK_SET) != 0) failWithErrno("cannot write");
  return ok();
}

bool writeFileSafely(const std::string& path, std::string_view bytes, std::string& error, SafeFile::Dash dash) {
  SafeFile file(path, dash);
  if (file.write(bytes) && file.commit()) return true;
  error = file.error();
  return false;
}

}  // namespace vortaki
