// One key press as the keyboard service receives it from a host.
#pragma once

#include <cstdint>

namespace vortaki {

struct KeyEvent {
  std::uint8_t scanCode = 0;  // PC scan code, set 1 (keypad 4 = 0x4B, keypad 6 = 0x4D)
  bool extended = false;      // came with the 0xE0 prefix: the separate cursor block
  char character = 0;         // the character the key types, 0 for a key without one
  bool modifierOnly = false;  // Shift, Ctrl or Alt alone: ends a sleep, types nothing
};

// PC scan codes the game and its hosts name.
namespace scan {
inline constexpr std::uint8_t kKeypad4 = 0x4B;
inline constexpr std::uint8_t kKeypad6 = 0x4D;
inline constexpr std::uint8_t kLeft = 0x4B;   // extended
inline constexpr std::uint8_t kRight = 0x4D;  // extended
inline constexpr std::uint8_t kUp = 0x48;     // extended
inline constexpr std::uint8_t kDown = 0x50;   // extended
inline constexpr std::uint8_t kF1 = 0x3B;
inline constexpr std::uint8_t kSpace = 0x39;
}  // namespace scan

}  // namespace vortaki
