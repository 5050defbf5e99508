// The page's controls beside the keyboard's own keys: the player's extra
// keys, as the window's settings file has them (lines `aim_left = ArrowLeft,
// KeyZ`, `aim_right = ...`, `fire = ...`, here by KeyboardEvent.code name),
// which the page keeps in localStorage ("vortaki.controls"), and gamepads. A
// bound key or a pad's input sends a key of the PC keyboard in place of its own.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/keys/game_key.h"
#include "seam/key_event.h"

namespace vortaki {

// The Gamepad API's standard buttons as the game's keys, the window's
// table: the d-pad and the left stick aim (keypad 4 / 6), A fires (space),
// Start gives 1, X 2, Y 3, the left shoulder 4, B 5, Back Esc (any other
// key); empty for another input. The aiming inputs never type a digit
// (boundKeyEvent).
namespace pad {
inline constexpr int kA = 0, kB = 1, kX = 2, kY = 3, kLeftShoulder = 4, kBack = 8, kStart = 9, kLeft = 14,
                     kRight = 15;
inline constexpr int kStickLeft = -1, kStickRight = -2;  // the left stick pushed to one side
}  // namespace pad
std::optional<KeyEvent> padPressOf(int input);

class KeyBindings {
 public:
  // Each bad line (not `key = value`, another setting, a name the page does
  // not know) is skipped; the first ten add a warning, the others one line
  // that counts them. A key bound twice keeps the binding given first.
  static KeyBindings parse(std::string_view text, std::vector<std::string>& warnings);

  std::optional<GameKey> of(std::string_view code) const;

 private:
  std::vector<std::pair<std::string, GameKey>> bound_;
};

}  // namespace vortaki
