// The PC keyboard as a key script names it: scan codes of set 1 on a US
// layout, the separate cursor block behind the 0xE0 prefix, and the
// characters the keys type, shifted ones included.
#include "host/recording/key_names.h"

#include <array>
#include <cstdint>
#include <string>

namespace vortaki::replay {

namespace {

struct CharKey {
  char plain;
  char shifted;
  std::uint8_t scanCode;
};

// Every key that types a printable character, by its unshifted and shifted character.
constexpr std::array<CharKey, 48> kCharKeys{{
    {'1', '!', 0x02}, {'2', '@', 0x03}, {'3', '#', 0x04}, {'4', '$', 0x05}, {'5', '%', 0x06},
    {'6', '^', 0x07}, {'7', '&', 0x08}, {'8', '*', 0x09}, {'9', '(', 0x0A}, {'0', ')', 0x0B},
    {'-', '_', 0x0C}, {'=', '+', 0x0D}, {'q', 'Q', 0x10}, {'w', 'W', 0x11}, {'e', 'E', 0x12},
    {'r', 'R', 0x13}, {'t', 'T', 0x14}, {'y', 'Y', 0x15}, {'u', 'U', 0x16}, {'i', 'I', 0x17},
    {'o', 'O', 0x18}, {'p', 'P', 0x19}, {'[', '{', 0x1A}, {']', '}', 0x1B}, {'a', 'A', 0x1E},
    {'s', 'S', 0x1F}, {'d', 'D', 0x20}, {'f', 'F', 0x21}, {'g', 'G', 0x22}, {'h', 'H', 0x23},
    {'j', 'J', 0x24}, {'k', 'K', 0x25}, {'l', 'L', 0x26}, {';', ':', 0x27}, {'\'', '"', 0x28},
    {'`', '~', 0x29}, {'\\', '|', 0x2B}, {'z', 'Z', 0x2C}, {'x', 'X', 0x2D}, {'c', 'C', 0x2E},
    {'v', 'V', 0x2F}, {'b', 'B', 0x30}, {'n', 'N', 0x31}, {'m', 'M', 0x32}, {',', '<', 0x33},
    {'.', '>', 0x34}, {'/', '?', 0x35}, {' ', ' ', 0x39},
}};

struct NamedKey {
  std::string_view name;
  KeyEvent key;
};

constexpr KeyEvent plain(std::uint8_t code, char c) { return KeyEvent{code, false, c, false}; }
constexpr KeyEvent extended(std::uint8_t code) { return KeyEvent{code, true, 0, false}; }
constexpr KeyEvent modifier(std::uint8_t code) { return KeyEvent{code, false, 0, true}; }

constexpr std::array<NamedKey, 30> kNamedKeys{{
    {"space", plain(0x39, ' ')},   {"enter", plain(0x1C, '\r')},   {"esc", plain(0x01, 27)},
    {"tab", plain(0x0F, '\t')},    {"backspace", plain(0x0E, 8)},  {"left", extended(0x4B)},
    {"right", extended(0x4D)},     {"up", extended(0x48)},         {"down", extended(0x50)},
    {"home", extended(0x47)},      {"end", extended(0x4F)},        {"pgup", extended(0x49)},
    {"pgdn", extended(0x51)},      {"ins", extended(0x52)},        {"del", extended(0x53)},
    {"f1", plain(0x3B, 0)},        {"f2", plain(0x3C, 0)},         {"f3", plain(0x3D, 0)},
    {"f4", plain(0x3E, 0)},        {"f5", plain(0x3F, 0)},         {"f6", plain(0x40, 0)},
    {"f7", plain(0x41, 0)},        {"f8", plain(0x42, 0)},         {"f9", plain(0x43, 0)},
    {"f10", plain(0x44, 0)},       {"f11", plain(0x57, 0)},        {"f12", plain(0x58, 0)},
    {"shift", modifier(0x2A)},     {"ctrl", modifier(0x1D)},       {"alt", modifier(0x38)},
}};

// Keypad 0..9: Ins End Down PgDn Left (5) Right Home Up PgUp without the prefix.
constexpr std::array<std::uint8_t, 10> kKeypadScanCodes{0x52, 0x4F, 0x50, 0x51, 0x4B, 0x4C, 0x4D, 0x47, 0x48, 0x49};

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
  for (const NamedKey& k : kNamedKeys)
    if (readsBack(k.name)) return std::string(k.name);
  for (char digit = '0'; digit <= '9'; ++digit) {
    const std::string name = std::string("kp") + digit;
    if (readsBack(name)) return name;
  }
  std::string name = std::string("scan:") + (key.extended ? "e0" : "") + hex2(key.scanCode);
  if (key.character != 0) name += ":" + std::to_string(static_cast<unsigned char>(key.character));
  return name;
}

std::optional<KeyEvent> keyFromName(std::string_view name, bool numLock) {
  if (name.size() == 1) {
    const char c = name[0];
    for (const CharKey& k : kCharKeys)
      if (k.plain == c || k.shifted == c) return plain(k.scanCode, c);
    return std::nullopt;
  }
  const std::string lower = lowerCase(name);
  for (const NamedKey& k : kNamedKeys)
    if (k.name == lower) return k.key;
  if (lower == "numlock") return kNumLockKey;
  if (lower.starts_with("scan:")) return scanKey(std::string_view(lower).substr(5));
  if (lower.size() == 3 && lower.starts_with("kp") && lower[2] >= '0' && lower[2] <= '9') {
    const int digit = lower[2] - '0';
    return plain(kKeypadScanCodes[static_cast<std::size_t>(digit)], numLock ? lower[2] : '\0');
  }
  return std::nullopt;
}

}  // namespace vortaki::replay
