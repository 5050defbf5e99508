// Any settings text: values in their ranges, no key bound twice, and
// warnings that are few and safe to print.
#include <strings.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/window/settings.h"
#include "host/settings/capped_warnings.h"

namespace {

// A few of the window's key names, long ones among them, in any case.
bool knownKey(std::string_view name) {
  static const char* const kNames[] = {"Left", "Right", "Z", "X", "Space", "Return", "Keypad Backspace"};
  return std::any_of(std::begin(kNames), std::end(kNames), [name](const char* known) {
    return name.size() == std::char_traits<char>::length(known) && strncasecmp(name.data(), known, name.size()) == 0;
  });
}

bool printable(const std::string& line) {
  return std::none_of(line.begin(), line.end(), [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return u < 0x20 || u == 0x7F;
  });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vortaki;
  std::vector<std::string> warnings;
  const Settings s =
      parseSettings(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.ini", knownKey, warnings);
  if (s.scale < 0 || s.scale > Settings::kMaxScale || s.volume < 0 || s.volume > Settings::kMaxVolume) __builtin_trap();
  if (warnings.size() > CappedWarnings::kShown + 1) __builtin_trap();
  for (const std::string& w : warnings)
    if (w.rfind("fuzz.ini:", 0) != 0 || !printable(w)) __builtin_trap();
  std::vector<std::string> bound;
  for (const KeyBinding* b : {&s.aimLeft, &s.aimRight, &s.fire}) {
    for (const std::string& name : b->keys) {
      if (!knownKey(name)) __builtin_trap();
      for (const std::string& other : bound)
        if (strcasecmp(name.c_str(), other.c_str()) == 0) __builtin_trap();
      bound.push_back(name);
    }
  }
  return 0;
}
