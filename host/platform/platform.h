// What differs between the systems the game runs on, behind one narrow
// interface: where the player's files go, opening files by UTF-8 names, the
// local time, and telling the player why the game cannot start. One source
// file implements it for each system (platform_posix.cpp, platform_windows.cpp).
// Every path here is UTF-8 text; Windows takes it through its wide-character calls.
#pragma once

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

namespace vortaki::platform {

// The path of a UTF-8 file name, and the UTF-8 name of a path.
std::filesystem::path pathOf(const std::string& utf8);
std::string utf8Of(const std::filesystem::path& path);

// fopen() by a UTF-8 name.
std::FILE* openFile(const std::string& utf8, const char* mode);

// A new file for writing that must not exist yet, kept from child
// processes: its descriptor, or -1 with errno set (EEXIST: it is there).
int createNewFile(const std::string& utf8);

// Moves the file `from` to the name `to`, never over a file there: 0, or
// the error number (EEXIST: the name is taken, and `from` stays).
int moveWithoutReplacing(const std::string& from, const std::string& to);

// The program's arguments as UTF-8 (on Windows read again from the wide
// command line: argv there is in the local code page).
std::vector<std::string> arguments(int argc, char** argv);

// The settings file: $XDG_CONFIG_HOME/vortaki/vortaki.ini, else
// ~/.config/vortaki/vortaki.ini; on Windows %APPDATA%\vortaki\vortaki.ini.
// Empty when the system gives no such folder.
std::string settingsPath();

// Where Alt+S puts screenshots when user-dirs.dirs names no folder:
// $XDG_PICTURES_DIR, else ~/Pictures; on Windows the Pictures known folder.
// Empty when none is known.
std::string picturesFolder();

// The folder above vortaki/recordings: $XDG_STATE_HOME, else ~/.local/state;
// on Windows %LOCALAPPDATA%. Empty, with the reason in `error`, when unknown.
std::string stateFolder(std::string& error);

// The broken-down local time of `when`.
std::tm localTime(std::time_t when);

// A start-up failure the player must see. The line on standard error is the
// caller's; a windowed program on Windows has none, so it shows a message box too.
void showStartupFailure(const std::string& message);

}  // namespace vortaki::platform
