// The player's extra keys on the page, as the window's settings file has
// them: lines `aim_left = ArrowLeft, KeyZ`, `aim_right = ...`, `fire = ...`,
// here by KeyboardEvent.code name. The page keeps them in localStorage
// ("vortaki.controls"); a bound key sends keypad 4, keypad 6 or space in
// place of its own press.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/key_event.h"

namespace vortaki {

enum class GameKey { AimLeft, AimRight, Fire };

// The press a bound key sends: keypad 4 or 6 (typing its digit with Num
// Lock on), or space.
KeyEvent gameKeyEvent(GameKey key, bool numLock);

class KeyBindings {
 public:
  // Each bad line (not `key = value`, another setting, a name the page does
  // not know) adds one warning and is skipped; a key bound twice keeps the
  // binding given first.
  static KeyBindings parse(std::string_view text, std::vector<std::string>& warnings);

  std::optional<GameKey> of(std::string_view code) const;

 private:
  std::vector<std::pair<std::string, GameKey>> bound_;
};

}  // namespace vortaki
