// The key names of a key script, and the press each one makes: the PC scan
// code (set 1), the extended-key prefix and the character the key types.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "seam/key_event.h"

namespace vortaki::replay {

// `numLock` decides what a keypad key types: its digit when on, nothing when off.
// The name "numlock" itself gives the Num Lock key, a modifier-only press;
// toggling the state is the caller's business. Empty for an unknown name.
// Besides the names of the table, "scan:HH" names a key by its scan code
// (hex) that types nothing, "scan:e0HH" one of the extended block, and
// "scan:HH:N" one that types the character of code N (decimal): so that a
// recording can name any press the window delivers.
std::optional<KeyEvent> keyFromName(std::string_view name, bool numLock);

// The name that reads back as exactly `key` with the script's Num Lock
// state `numLock` (toggled when the key is Num Lock). A modifier alone,
// which only ends a sleep, is written as "shift", "ctrl" or "alt".
std::string nameOfKey(const KeyEvent& key, bool& numLock);

}  // namespace vortaki::replay
