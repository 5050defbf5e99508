// Any text in the page's stored key bindings: each code bound to one game
// key at most, and warnings that are few and safe to print.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/web/web_controls.h"
#include "host/web/web_keys.h"
#include "host/settings/capped_warnings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vortaki;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> warnings;
  const KeyBindings bindings = KeyBindings::parse(text, warnings);
  if (warnings.size() > CappedWarnings::kShown + 1) __builtin_trap();
  for (const std::string& w : warnings) {
    for (const char c : w) {
      const auto u = static_cast<unsigned char>(c);
      if (u < 0x20 || u == 0x7F) __builtin_trap();
    }
  }
  // Whatever the text binds is a key the page knows.
  for (std::size_t start = 0; start < text.size(); start += 7) {
    const std::string_view code = text.substr(start, 12);
    if (bindings.of(code) && !pcPressOf(PageKey{code, ""})) __builtin_trap();
  }
  if (bindings.of("NoSuchKey")) __builtin_trap();
  return 0;
}
