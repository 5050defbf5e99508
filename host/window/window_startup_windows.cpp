// What the window needs before the game can start, on Windows: SDL picks its
// own video driver there, and there is no display server to lose.
#include "host/window/window_startup.h"

#include <SDL.h>

namespace vortaki {

std::string chooseVideoDriver() { return {}; }

std::string videoFailure() { return std::string("cannot open a window: ") + SDL_GetError(); }

// Nothing to mute: a windowed program's standard error goes nowhere.
LibraryNoiseMuted::LibraryNoiseMuted() : saved_(-1) {}
LibraryNoiseMuted::~LibraryNoiseMuted() = default;

void exitWhenDisplayGoes() {}

// No such signals: closing the console or logging off reaches SDL as its quit event.
void endOnHangUpAndQuit() {}

}  // namespace vortaki
