// Reading a key script into timed presses. Num Lock is a state of the
// script: off at start, toggled by each "numlock" line, and it decides what
// the keypad keys type from then on.
#include "tools/replay/key_script.h"

#include <string_view>

#include "tools/replay/emulated_seconds.h"
#include "tools/replay/key_names.h"
#include "tools/replay/usage_error.h"

namespace vortaki::replay {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// The line's words, split at blanks.
std::vector<std::string_view> words(std::string_view line) {
  std::vector<std::string_view> out;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && isBlank(line[i])) ++i;
    const std::size_t start = i;
    while (i < line.size() && !isBlank(line[i])) ++i;
    if (i > start) out.push_back(line.substr(start, i - start));
  }
  return out;
}

}  // namespace

std::vector<ScriptedKey> parseKeyScript(std::istream& in, const std::string& source) {
  std::vector<ScriptedKey> keys;
  bool numLock = false;
  Nanos last = 0;
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    const std::vector<std::string_view> parts = words(line);
    if (parts.empty() || parts[0].front() == '#') continue;
    const std::string where = source + " line " + std::to_string(number) + ": ";
    if (parts.size() != 2) throw UsageError(where + "expected 'TIME KEY', got " + replay::quoted(line));

    const std::optional<Nanos> at = parseSeconds(parts[0]);
    if (!at) throw UsageError(where + "TIME must be a number of seconds, got " + replay::quoted(parts[0]));
    if (*at < last) throw UsageError(where + "time " + replay::quoted(parts[0]) + " goes back before " + formatSeconds(last));
    last = *at;

    const std::optional<KeyEvent> key = keyFromName(parts[1], numLock);
    if (!key) throw UsageError(where + "unknown key " + replay::quoted(parts[1]));
    if (key->modifierOnly && key->scanCode == 0x45) numLock = !numLock;
    keys.push_back({*at, *key});
  }
  if (in.bad()) throw UsageError(source + ": cannot be read");
  return keys;
}

}  // namespace vortaki::replay
