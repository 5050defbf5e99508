// Reading and first writing the settings file, the part of the settings
// that differs between systems (settings_file.cpp for POSIX,
// settings_file_windows.cpp for Windows).
#pragma once

#include <string>

namespace vortaki {

// The whole file into `text`: empty, or what stopped it, with its errno in
// `error` (ENOENT: there is none; 0: not an error of the system's). Only a
// regular file up to kMaxSettingsBytes is read; on failure `text` is empty.
std::string readSettingsFile(const std::string& path, std::string& text, int& error);

// Writes `text` as a new file at `path`, with the folders above it, whole
// (a temporary, then put in place), never over a file that appeared
// meanwhile. Empty, or what failed.
std::string writeNewSettingsFile(const std::string& path, const std::string& text);

}  // namespace vortaki
