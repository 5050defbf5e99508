// Alt+S: the game's picture as a PNG file, exactly as the replay tool writes
// it (640 x 480, or 640 x 400 for the text screen), whatever the window's
// size, into the player's pictures folder.
#pragma once

#include <ctime>
#include <string>

#include "seam/frame.h"

namespace vortaki {

// The pictures folder user-dirs.dirs names (as `xdg-user-dir PICTURES` says
// it), else $XDG_PICTURES_DIR, else ~/Pictures; empty when none is known.
std::string picturesFolder();

// "vortaki-YYYYMMDD-HHMMSS.png" for the local time `when`.
std::string screenshotName(std::time_t when);

// Writes `frame` into `folder` (made if missing) under the name of `when`,
// never over a file already there ("-2", "-3" ... then). Returns the path,
// or empty with a reason in `error`.
std::string saveScreenshot(const Frame& frame, const std::string& folder, std::time_t when, std::string& error);

}  // namespace vortaki
