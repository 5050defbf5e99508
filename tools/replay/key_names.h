// The key names of a key script, and the press each one makes: the PC scan
// code (set 1), the extended-key prefix and the character the key types.
#pragma once

#include <optional>
#include <string_view>

#include "host/key_event.h"

namespace vortaki::replay {

// `numLock` decides what a keypad key types: its digit when on, nothing when off.
// The name "numlock" itself gives the Num Lock key, a modifier-only press;
// toggling the state is the caller's business. Empty for an unknown name.
std::optional<KeyEvent> keyFromName(std::string_view name, bool numLock);

}  // namespace vortaki::replay
