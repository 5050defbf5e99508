// mkdir -p, with the reason of the step that failed: a folder that cannot
// be made is said to be so, not hidden behind the "No such file or
// directory" of the file that was to go into it. make_folders.cpp for
// POSIX, make_folders_windows.cpp for Windows (UTF-8 names, wide calls).
#pragma once

#include <string>

namespace vortaki {

// Makes `folder` and the folders above it when missing. 0 once it is a
// folder, else the error number (errno's kind) of the first step that failed.
int makeFolders(const std::string& folder);

}  // namespace vortaki
