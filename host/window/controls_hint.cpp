/*
 * Builds the one-line controls text from the player's key bindings, turning the two arrow key
 * names into UTF-8 arrow signs.
 */
#include "host/window/controls_hint.h"

#include <strings.h>

namespace vortaki {

namespace {

std::string shownName(const std::string& key) {
  if (strcasecmp(key.c_str(), "Left") == 0) return "\xE2\x86\x90";
  if (strcasecmp(key.c_str(), "Right") == 0) return "\xE2\x86\x92";
  return key;
}

}  // namespace

std::string controlsHint(const Settings& settings) {
  const std::vector<std::string>& left = settings.aimLeft.keys;
  const std::vector<std::string>& right = settings.aimRight.keys;
  // One empty list is enough to fall back, so the hint never shows half a pair.
  const std::string aim = left.empty() || right.empty() ? "keypad 4 6" : shownName(left.front()) + " " + shownName(right.front());
  return "aim " + aim + "  fire space  full screen Alt+Enter  pause Alt+P";
}

}  // namespace vortaki
