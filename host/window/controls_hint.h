// The line of controls shown over the picture on the very first start, with
// the keys as this player's settings make them.
#pragma once

#include <string>

#include "host/window/settings.h"

namespace vortaki {

// "aim ← →  fire space  full screen Alt+Enter  pause Alt+P" (UTF-8): the
// first key bound to each aiming key (the arrows by their signs), else the
// keypad's own 4 and 6.
std::string controlsHint(const Settings& settings);

}  // namespace vortaki
