// The platform interface on Windows: known folders, wide-character files and
// command line, and a message box for a windowed program's start-up failure.
#include <windows.h>
#include <fcntl.h>
#include <io.h>
#include <shellapi.h>
#include <shlobj.h>
#include <sys/stat.h>

#include <cerrno>

#include "host/platform/platform.h"
#include "host/platform/wide_text.h"

namespace vortaki::platform {

namespace {

// The known folder's path in UTF-8, or empty.
std::string knownFolder(REFKNOWNFOLDERID id) {
  wchar_t* path = nullptr;
  std::string folder;
  if (SHGetKnownFolderPath(id, KF_FLAG_DEFAULT, nullptr, &path) == S_OK) folder = utf8OfWide(path);
  // The shell allocates the path and the caller must free it, whether the call succeeded or not;
  // freeing null does nothing.
  CoTaskMemFree(path);
  return folder;
}

}  // namespace

std::FILE* openFile(const std::string& utf8, const char* mode) {
  // _wfopen takes both arguments wide, so the mode is converted along with the name.
  return _wfopen(wideOf(utf8).c_str(), wideOf(mode).c_str());
}

int createNewFile(const std::string& utf8) {
  // _O_EXCL with _O_CREAT makes an existing file fail with EEXIST, _O_BINARY keeps line ends from
  // being translated, and _O_NOINHERIT keeps the descriptor from child processes.
  return _wopen(wideOf(utf8).c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
}

int moveWithoutReplacing(const std::string& from, const std::string& to) {
  // Without MOVEFILE_REPLACE_EXISTING the move fails when the name is taken.
  if (MoveFileExW(wideOf(from).c_str(), wideOf(to).c_str(), MOVEFILE_WRITE_THROUGH)) return 0;
  // Callers expect errno values, so the system's codes are translated; two of them mean a taken
  // name, and a code not listed becomes EIO.
  switch (GetLastError()) {
    case ERROR_ALREADY_EXISTS:
    case ERROR_FILE_EXISTS: return EEXIST;
    case ERROR_ACCESS_DENIED: return EACCES;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_FILE_NOT_FOUND: return ENOENT;
    case ERROR_DISK_FULL: return ENOSPC;
    default: return EIO;
  }
}

std::vector<std::string> arguments(int argc, char** argv) {
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  // If the wide command line can't be split, argv serves instead, still in the local code page.
  if (wide == nullptr) return {argv + 1, argv + argc};
  std::vector<std::string> args;
  // Element 0 is the program's name, so the arguments start at 1.
  for (int i = 1; i < count; ++i) args.push_back(utf8OfWide(wide[i]));
  // The array and its strings are one block, released by this single call once they are copied.
  LocalFree(wide);
  return args;
}

std::string settingsPath() {
  const std::string appData = knownFolder(FOLDERID_RoamingAppData);  // %APPDATA%
  // An unknown folder must stay an empty result, not become a path starting at the drive's root.
  return appData.empty() ? "" : appData + "\\vortaki\\vortaki.ini";
}

std::string picturesFolder() { return knownFolder(FOLDERID_Pictures); }

std::string stateFolder(std::string& error) {
  std::string localAppData = knownFolder(FOLDERID_LocalAppData);  // %LOCALAPPDATA%
  // `error` is written only on failure; otherwise it keeps what the caller had in it.
  if (localAppData.empty()) error = "no place for recordings: Windows names no local application data folder";
  return localAppData;
}

std::tm localTime(std::time_t when) {
  std::tm local{};
  // Microsoft's localtime_s takes the result first and the time second, the reverse of
  // localtime_r.
  localtime_s(&local, &when);
  return local;
}

void showStartupFailure(const std::string& message) {
  MessageBoxW(nullptr, wideOf(message).c_str(), L"VORTAKI", MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
}

}  // namespace vortaki::platform
