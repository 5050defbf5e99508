// The PC keyboard as a key script names it: a typing key by the character
// it types on a US layout (shifted ones included), every other key by its
// name in the keyboard's table, any key at all by its scan code.
#include "host/recording/key_names.h"

#include <cstdint>
#include <string>

#include "host/keys/pc_keyboard.h"

namespace vortaki::replay {

namespace {

constexpr KeyEvent kNumLockKey{0x45, false, 0, true};

std::string lowerCase(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

bool sameKey(const KeyEvent& a, const KeyEvent& b) {
  return a.scanCode == b.scanCode && a.extended == b.extended && a.character == b.character &&
         a.modifierOnly == b.modifierOnly;
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// "scan:HH", "scan:e0HH", "scan:HH:N" (lower case already).
std::optional<KeyEvent> scanKey(std::string_view rest) {
  KeyEvent key;
  if (rest.starts_with("e0")) {
    key.extended = true;
    rest.remove_prefix(2);
  }
  if (rest.size() < 2 || hexDigit(rest[0]) < 0 || hexDigit(rest[1]) < 0) return std::nullopt;
  key.scanCode = static_cast<std::uint8_t>(hexDigit(rest[0]) * 16 + hexDigit(rest[1]));
  rest.remove_prefix(2);
  if (rest.empty()) return key;
  if (rest[0] != ':' || rest.size() < 2 || rest.size() > 4) return std::nullopt;
  int code = 0;
  for (char c : rest.substr(1)) {
    if (c < '0' || c > '9') return std::nullopt;
    code = code * 10 + (c - '0');
  }
  if (code < 1 || code > 255) return std::nullopt;
  key.character = static_cast<char>(code);
  return key;
}

std::string hex2(unsigned v) {
  constexpr const char* kDigits = "0123456789abcdef";
  return {kDigits[(v >> 4) & 15], kDigits[v & 15]};
}

}  // namespace

std::string nameOfKey(const KeyEvent& key, bool& numLock) {
  if (key.modifierOnly) {
    if (key.scanCode == kNumLockKey.scanCode) {
      numLock = !numLock;
      return "numlock";
    }
    if (key.scanCode == 0x1D) return "ctrl";
    if (key.scanCode == 0x38) return "alt";
    return "shift";
  }
  const auto readsBack = [&](std::string_view name) {
    const std::optional<KeyEvent> k = keyFromName(name, numLock);
    return k && sameKey(*k, key);
  };
  if (key.character > ' ' && key.character < 0x7F) {
    const std::string single(1, key.character);
    if (readsBack(single)) return single;
  }
  for (const PcKey& k : pcKeys())
    if (!k.name.empty() && readsBack(k.name)) return std::string(k.name);
  std::string name = std::string("scan:") + (key.extended ? "e0" : "") + hex2(key.scanCode);
  if (key.character != 0) name += ":" + std::to_string(static_cast<unsigned char>(key.character));
  return name;
}

std::optional<KeyEvent> keyFromName(std::string_view name, bool numLock) {
  if (name.size() == 1) {
    // The character itself, as the US layout types it.
    if (const PcKey* k = pcKeyTyping(name[0])) return pcPress(*k, {}, name[0]);
    return std::nullopt;
  }
  const std::string lower = lowerCase(name);
  if (lower.starts_with("scan:")) return scanKey(std::string_view(lower).substr(5));
  if (const PcKey* k = pcKeyNamed(lower)) return pcPress(*k, PcModifiers{.numLock = numLock}, std::nullopt);
  return std::nullopt;
}

}  // namespace vortaki::replay
