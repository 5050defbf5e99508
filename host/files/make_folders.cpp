// mkdir -p on POSIX systems.
#include "host/files/make_folders.h"

#include <sys/stat.h>

#include <cerrno>

namespace vortaki {

int makeFolders(const std::string& folder) {
  int first = 0;
  // The search starts at 1 to pass over a root slash: "/a/b" tries "/a", then "/a/b".
  for (std::size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
    const std::string part = folder.substr(0, slash);
    if (::mkdir(part.c_str(), 0755) != 0 && errno != EEXIST && first == 0) first = errno;
    if (slash == std::string::npos || slash + 1 == folder.size()) break;
  }
  struct stat st {};
  // The end state decides: earlier errors are dropped once the folder stands, while a plain file
  // there, passed over as EEXIST, gives ENOTDIR.
  if (::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return 0;
  return first != 0 ? first : ENOTDIR;
}

}  // namespace vortaki
