// The game's keys that a host lets other keys and gamepads stand in for.
#pragma once

#include "seam/key_event.h"

namespace vortaki {

enum class GameKey { AimLeft, AimRight, Fire };

// Exactly what keypad 4, keypad 6 or space sends, scan code and all; the
// keypad keys type '4' / '6' with Num Lock on.
inline KeyEvent gameKeyEvent(GameKey key, bool numLock) {
  switch (key) {
    case GameKey::AimLeft: return KeyEvent{scan::kKeypad4, false, numLock ? '4' : '\0', false};
    case GameKey::AimRight: return KeyEvent{scan::kKeypad6, false, numLock ? '6' : '\0', false};
    case GameKey::Fire: break;
  }
  return KeyEvent{scan::kSpace, false, ' ', false};
}

// What a key bound to `key` sends, and a pad's input for it: the keypad key
// as with Num Lock off, so a bound or default aiming key never types a digit
// (the arrows on the menu quit nothing).
inline KeyEvent boundKeyEvent(GameKey key) { return gameKeyEvent(key, false); }

}  // namespace vortaki
