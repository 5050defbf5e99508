// The settings file's reading and first writing on Windows, by wide-character
// names. The new file is written beside its place and moved there without
// MOVEFILE_REPLACE_EXISTING, so a file that appeared meanwhile is kept.
#include "host/window/settings_file.h"

#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "host/files/make_folders.h"
#include "host/platform/platform.h"
#include "host/platform/wide_text.h"
#include "host/window/settings.h"

namespace vortaki {

std::string readSettingsFile(const std::string& path, std::string& text, int& error) {
  error = 0;
  const std::string tooLarge = "larger than " + std::to_string(kMaxSettingsBytes / 1024) + " kB";
  WIN32_FILE_ATTRIBUTE_DATA about{};
  if (!GetFileAttributesExW(platform::wideOf(path).c_str(), GetFileExInfoStandard, &about)) {
    const DWORD code = GetLastError();
    // A missing folder counts as a missing file: ENOENT makes loadSettings write the defaults, and
    // writeNewSettingsFile makes the folders.
    if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) {
      error = ENOENT;
      return std::strerror(error);
    }
    // `error` stays 0 here, so a refused access, say, is not taken for a missing file.
    return platform::systemMessage(code);
  }
  if (about.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
    error = EISDIR;
    return std::strerror(error);
  }
  // The size comes in two 32-bit halves; by the low one alone, a file of 4 GB and 10 bytes would
  // pass as 10 bytes.
  if (about.nFileSizeHigh != 0 || about.nFileSizeLow > kMaxSettingsBytes) return tooLarge;
  std::FILE* file = platform::openFile(path, "rb");
  if (file == nullptr) {
    error = errno;
    return std::strerror(error);
  }
  char buffer[4096];
  std::size_t n = 0;
  std::string problem;
  while (problem.empty() && (n = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
    text.append(buffer, n);
    if (text.size() > kMaxSettingsBytes) problem = tooLarge;  // it grew while it was read
  }
  // fread returns 0 both at the end and on failure; ferror tells them apart.
  if (problem.empty() && std::ferror(file)) problem = std::strerror(EIO);
  std::fclose(file);
  if (!problem.empty()) std::string().swap(text);
  return problem;
}

std::string writeNewSettingsFile(const std::string& path, const std::string& text) {
  const std::size_t slash = path.find_last_of("/\\");
  if (slash != std::string::npos && slash > 0) {
    if (const int failed = makeFolders(path.substr(0, slash)); failed != 0) return std::strerror(failed);
  }
  const std::wstring target = platform::wideOf(path);
  // Beside the target, so the move stays within one folder; the process id keeps two running games
  // from sharing a temporary.
  const std::wstring temporary = target + L".new" + std::to_wstring(GetCurrentProcessId());
  const HANDLE h = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return platform::systemMessage(GetLastError());
  DWORD written = 0;
  // Flushed before the move, so the final name is not given to text still waiting to reach the
  // disk.
  const bool ok = WriteFile(h, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
                  written == text.size() && FlushFileBuffers(h);
  // Read before CloseHandle, which may change the last error. The handle shares nothing, so it has
  // to be closed before the move.
  DWORD error = ok ? ERROR_SUCCESS : GetLastError();
  CloseHandle(h);
  if (ok && !MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH)) {
    error = GetLastError();
    if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS) error = ERROR_SUCCESS;  // someone else's file: kept
  }
  // After a successful move nothing is left under this name and the call just fails; otherwise it
  // clears the temporary away.
  DeleteFileW(temporary.c_str());
  return error == ERROR_SUCCESS ? "" : platform::systemMessage(error);
}

}  // namespace vortaki
