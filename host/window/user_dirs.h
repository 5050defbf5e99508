// The player's own folders as the desktop names them in user-dirs.dirs
// (XDG_PICTURES_DIR="$HOME/Bilder"), read as `xdg-user-dir` reads them, so a
// screenshot lands where the file manager shows pictures. No SDL here.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vortaki {

// The folder `variable` (say "XDG_PICTURES_DIR") names in the text of a
// user-dirs.dirs file: the last line that sets it to "$HOME/..." or
// "/...", with `home` put for $HOME. None when no line does.
std::optional<std::string> userDirFromText(std::string_view text, std::string_view variable, const std::string& home);

// $XDG_CONFIG_HOME/user-dirs.dirs, else ~/.config/user-dirs.dirs; empty
// when neither variable gives an absolute path.
std::string userDirsFile();

}  // namespace vortaki
