// Key events of the page as the PC keyboard would have delivered them: the
// set-1 scan code from KeyboardEvent.code (the physical key), the character
// from KeyboardEvent.key (what the player's layout types).
#pragma once

#include <optional>
#include <string_view>

#include "seam/key_event.h"

namespace vortaki {

struct PageKey {
  std::string_view code;  // KeyboardEvent.code: "KeyA", "Numpad4", "ArrowLeft" ...
  std::string_view key;   // KeyboardEvent.key: "a", "4", "ArrowLeft", "Shift" ...
  bool numLock = false;   // getModifierState("NumLock")
  bool ctrl = false;
  bool alt = false;
};

// The press the game gets for a key-down; empty for a key the PC keyboard
// did not have. The keypad's 4 and 6 keep their scan codes whatever Num Lock
// says; the separate arrows come with the extended prefix.
std::optional<KeyEvent> pcPressOf(const PageKey& key);

// Alt+Enter: the page's own full-screen toggle, never passed to the game.
bool isFullscreenToggle(const PageKey& key);

// The keys the game reads, which the page keeps from scrolling it or moving
// the focus away (space, Tab, the digits, the keypad); every other key keeps
// its meaning in the browser.
bool pageKeepsKey(const PageKey& key);

}  // namespace vortaki
