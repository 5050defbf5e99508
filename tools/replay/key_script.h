// The key script: one press a line, "TIME KEY", TIME in emulated seconds
// since program start and never decreasing; blank lines and lines starting
// with '#' are skipped.
#pragma once

#include <istream>
#include <string>
#include <vector>

#include "host/key_event.h"
#include "host/time_base.h"

namespace vortaki::replay {

struct ScriptedKey {
  Nanos at;
  KeyEvent key;
};

// `source` names the script in messages. Throws UsageError naming the line
// for a malformed line, an unknown key or a time that goes back.
std::vector<ScriptedKey> parseKeyScript(std::istream& in, const std::string& source);

}  // namespace vortaki::replay
