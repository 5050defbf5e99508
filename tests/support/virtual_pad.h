// One of SDL's virtual gamepads, with every button and axis of a game
// controller, for tests that play with a pad. Needs SDL_INIT_GAMECONTROLLER.
#pragma once

#include <SDL.h>

namespace vortaki::testing {

// Plugs the pad in; its device index, or -1 (SDL_GetError says why).
inline int attachVirtualPad() {
  SDL_VirtualJoystickDesc desc{};
  desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
  desc.naxes = SDL_CONTROLLER_AXIS_MAX;
  desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
  desc.button_mask = (1u << SDL_CONTROLLER_BUTTON_MAX) - 1;
  desc.axis_mask = (1u << SDL_CONTROLLER_AXIS_MAX) - 1;
  desc.name = "test pad";
  return SDL_JoystickAttachVirtualEx(&desc);
}

}  // namespace vortaki::testing
