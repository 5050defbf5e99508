// The page's key bindings (`setting = name, name` lines, `#` comments) and
// the gamepad's table.
#include "host/web/web_controls.h"

#include "host/web/web_keys.h"

namespace vortaki {

namespace {

std::string_view trim(std::string_view s) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

std::optional<GameKey> settingOf(std::string_view name) {
  if (name == "aim_left") return GameKey::AimLeft;
  if (name == "aim_right") return GameKey::AimRight;
  if (name == "fire") return GameKey::Fire;
  return std::nullopt;
}

}  // namespace

std::optional<KeyEvent> padPressOf(int input, bool numLock) {
  const auto digit = [](char c) { return KeyEvent{static_cast<std::uint8_t>(0x02 + (c - '1')), false, c, false}; };
  switch (input) {
    case pad::kLeft:
    case pad::kStickLeft: return gameKeyEvent(GameKey::AimLeft, numLock);
    case pad::kRight:
    case pad::kStickRight: return gameKeyEvent(GameKey::AimRight, numLock);
    case pad::kA: return gameKeyEvent(GameKey::Fire, numLock);
    case pad::kStart: return digit('1');
    case pad::kX: return digit('2');
    case pad::kY: return digit('3');
    case pad::kLeftShoulder: return digit('4');
    case pad::kB: return digit('5');
    case pad::kBack: return KeyEvent{0x01, false, 27, false};
    default: return std::nullopt;
  }
}

KeyBindings KeyBindings::parse(std::string_view text, std::vector<std::string>& warnings) {
  KeyBindings bindings;
  int line = 0;
  while (!text.empty()) {
    ++line;
    const std::size_t end = text.find('\n');
    const std::string_view content = trim(text.substr(0, end));
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (content.empty() || content.front() == '#') continue;
    const std::size_t equals = content.find('=');
    const auto setting = equals == std::string_view::npos ? std::nullopt : settingOf(trim(content.substr(0, equals)));
    const std::string where = "line " + std::to_string(line) + ": ";
    if (!setting) {
      warnings.push_back(where + "not 'aim_left', 'aim_right' or 'fire' = key names");
      continue;
    }
    std::string_view names = content.substr(equals + 1);
    while (!trim(names).empty()) {
      const std::size_t comma = names.find(',');
      const std::string_view name = trim(names.substr(0, comma));
      names.remove_prefix(comma == std::string_view::npos ? names.size() : comma + 1);
      if (!pcPressOf(PageKey{name, ""})) {
        warnings.push_back(where + "unknown key '" + std::string(name) + "'");
      } else if (bindings.of(name)) {
        warnings.push_back(where + "key '" + std::string(name) + "' is bound twice");
      } else {
        bindings.bound_.emplace_back(name, *setting);
      }
    }
  }
  return bindings;
}

std::optional<GameKey> KeyBindings::of(std::string_view code) const {
  for (const auto& [name, key] : bound_) {
    if (name == code) return key;
  }
  return std::nullopt;
}

}  // namespace vortaki
