// The window's icon: the alien face, made at build time by tools/icons.
#pragma once

#include <SDL.h>

#include <cstdint>

namespace vortaki {

extern const int kWindowIconSize;
extern const std::uint32_t kWindowIcon[];

// Gives the window its icon (the desktop shows it in the task bar).
void setWindowIcon(SDL_Window* window);

}  // namespace vortaki
