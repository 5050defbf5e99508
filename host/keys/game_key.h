// The game's keys that a host lets other keys and gamepads stand in for.
#pragma once

#include "seam/key_event.h"

namespace vortaki {

enum class GameKey { AimLeft, AimRight, Fire };

// What a key bound to `key` sends, and a pad's input for it: exactly what
// keypad 4, keypad 6 or space sends, scan code and all, the keypad's with
// Num Lock taken as off. So a bound or default aiming key aims and never
// types '4' or '6': it cannot quit from the menu or step an option. Only the
// keypad itself types its digits, as Num Lock says.
inline KeyEvent boundKeyEvent(GameKey key) {
  switch (key) {
    case GameKey::AimLeft: return KeyEvent{scan::kKeypad4, false, '\0', false};
    case GameKey::AimRight: return KeyEvent{scan::kKeypad6, false, '\0', false};
    case GameKey::Fire: break;
  }
  return KeyEvent{scan::kSpace, false, ' ', false};
}

}  // namespace vortaki
