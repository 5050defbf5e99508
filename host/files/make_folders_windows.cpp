// mkdir -p on Windows, by wide-character names; either slash separates.
#include "host/files/make_folders.h"

#include <windows.h>

#include <cerrno>

#include "host/platform/wide_text.h"

namespace vortaki {

namespace {

// Turns a Windows error code into the errno kind that makeFolders returns; a code not listed
// becomes EIO.
int errnoOf(DWORD code) {
  switch (code) {
    case ERROR_ACCESS_DENIED: return EACCES;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_FILE_NOT_FOUND: return ENOENT;
    case ERROR_DISK_FULL: return ENOSPC;
    case ERROR_WRITE_PROTECT: return EROFS;
    default: return EIO;
  }
}

}  // namespace

int makeFolders(const std::string& folder) {
  int first = 0;
  // "C:\a\b" gives the parts "C:", "C:\a" and "C:\a\b", each made after the one above it.
  for (std::size_t slash = folder.find_first_of("/\\", 1);; slash = folder.find_first_of("/\\", slash + 1)) {
    const std::string part = folder.substr(0, slash);
    // "C:" alone is a drive, no folder to make.
    const bool drive = part.size() == 2 && part[1] == ':';
    if (!drive && !CreateDirectoryW(platform::wideOf(part).c_str(), nullptr)) {
      const DWORD code = GetLastError();
      // The loop goes on after a failure, since a folder above may refuse creation and still
      // exist; only the first error is kept.
      if (code != ERROR_ALREADY_EXISTS && first == 0) first = errnoOf(code);
    }
    if (slash == std::string::npos || slash + 1 == folder.size()) break;
  }
  const DWORD attributes = GetFileAttributesW(platform::wideOf(folder).c_str());
  // INVALID_FILE_ATTRIBUTES has every bit set, so without the first test a missing path would pass
  // as a directory.
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) return 0;
  return first != 0 ? first : ENOTDIR;
}

}  // namespace vortaki
