// mkdir -p, with the reason of the step that failed: a folder that cannot
// be made is said to be so, not hidden behind the "No such file or
// directory" of the file that was to go into it.
#pragma once

#include <cerrno>
#include <string>

#include <sys/stat.h>

namespace vortaki {

// Makes `folder` and the folders above it when missing. 0 once it is a
// folder, else the error number of the first mkdir that failed.
inline int makeFolders(const std::string& folder) {
  int first = 0;
  for (std::size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
    const std::string part = folder.substr(0, slash);
    if (::mkdir(part.c_str(), 0755) != 0 && errno != EEXIST && first == 0) first = errno;
    if (slash == std::string::npos || slash + 1 == folder.size()) break;
  }
  struct stat st {};
  if (::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return 0;
  return first != 0 ? first : ENOTDIR;
}

}  // namespace vortaki
