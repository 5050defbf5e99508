// The PC keyboard every host stands in for: each key's set-1 scan code, its
// 0xE0 prefix, what it types on a US layout with and without Shift, and the
// name a key script gives it; and the one rule of what a key types. The
// window (SDL scancodes), the page (KeyboardEvent.code) and the key script's
// names each map their keys onto this table.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "seam/key_event.h"

namespace vortaki {

enum class PcKeyKind : std::uint8_t {
  Typing,    // types what the layout puts on it (`plain` / `shifted` on a US one)
  Fixed,     // Enter, Esc, Tab, Backspace: the BIOS fixes its character, `plain`
  Keypad,    // a keypad digit or point: `plain` with Num Lock on, nothing with it off
  Operator,  // keypad * - + /: `plain` whatever Num Lock says
  Silent,    // the function keys and the cursor block: no character
  Modifier,  // Shift, Ctrl, Alt, the Windows keys, the locks: ends a sleep, types nothing
};

struct PcKey {
  std::uint8_t scanCode;
  bool extended;
  PcKeyKind kind;
  char plain;
  char shifted;
  std::string_view name;  // the key script's name; empty for a typing key, named by its character
};

// Every key of the table.
std::span<const PcKey> pcKeys();
// The key with scan code `scanCode` (behind the 0xE0 prefix when
// `extended`); null for one the PC keyboard did not have.
const PcKey* pcKeyAt(std::uint8_t scanCode, bool extended);
// The key a key script names ("enter", "kp4", "f1"; lower case).
const PcKey* pcKeyNamed(std::string_view name);
// The typing key that types `c` on a US layout, with Shift or without.
const PcKey* pcKeyTyping(char c);

struct PcModifiers {
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
  bool numLock = false;
};

// What `key` types. `layout` is the character the player's layout gave for
// it (0: it gave none), or nothing when the host cannot know (then a US
// layout's). A fixed key types its own whatever the layout gave, a silent
// key or a modifier nothing; Ctrl (without Alt) with a letter types its
// control code, Ctrl+A = 1; a keypad digit the layout left without a
// character types it by Num Lock.
char pcCharacter(const PcKey& key, PcModifiers modifiers, std::optional<char> layout);

// The press of `key` as the keyboard service takes it.
KeyEvent pcPress(const PcKey& key, PcModifiers modifiers, std::optional<char> layout);

}  // namespace vortaki
