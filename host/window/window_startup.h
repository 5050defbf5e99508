// What the window needs before the game can start, and what ends it when
// the display goes: each failure said in one line, with status 1.
#pragma once

#include <string>

namespace vortaki {

// Picks SDL's video driver: the one SDL_VIDEODRIVER names, else X11 or
// Wayland as DISPLAY and WAYLAND_DISPLAY say; never SDL's offscreen or
// dummy drivers, which show nothing, unless named; and names the window's
// class after the desktop entry. Before SDL_Init. Empty,
// or why there is no display to open a window on.
std::string chooseVideoDriver();

// Why SDL_Init found no display, after it failed.
std::string videoFailure();

// While it lives, what libraries write to standard error goes nowhere: the
// sound and display libraries print lines of their own when there is no
// device, and the game says it in one. Only while no other thread runs.
class LibraryNoiseMuted {
 public:
  LibraryNoiseMuted();
  ~LibraryNoiseMuted();
  LibraryNoiseMuted(const LibraryNoiseMuted&) = delete;
  LibraryNoiseMuted& operator=(const LibraryNoiseMuted&) = delete;

 private:
  int saved_;
};

// Once video runs on X11: a lost X server ends the program at once with a
// message and status 1 (the game thread is not waited for).
void exitWhenDisplayGoes();

// After SDL_Init: SIGHUP (the terminal closed) and SIGQUIT end the game as
// SIGTERM and SIGINT do, through SDL's quit event, so a recording gets its
// "# stopped at" line. SIGXFSZ and SIGPIPE are ignored: a file past its size
// limit, or a recording into a pipe whose reader left, then fails its write,
// which is reported, instead of killing the game.
void endOnHangUpAndQuit();

}  // namespace vortaki
