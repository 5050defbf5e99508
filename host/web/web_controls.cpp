// The page's key bindings (`setting = name, name` lines, `#` comments) and
// the gamepad's table.
#include "host/web/web_controls.h"

#include "host/settings/capped_warnings.h"
#include "host/settings/setting_lines.h"
#include "host/web/web_keys.h"

namespace vortaki {

namespace {

// The match is exact and case-sensitive. A line without '=' arrives here with an empty key, so
// parse gives it the same warning as an unknown setting.
std::optional<GameKey> settingOf(std::string_view name) {
  if (name == "aim_left") return GameKey::AimLeft;
  if (name == "aim_right") return GameKey::AimRight;
  if (name == "fire") return GameKey::Fire;
  return std::nullopt;
}

}  // namespace

std::optional<KeyEvent> padPressOf(int input) {
  // Scan codes of the digit row run on from 0x02 for '1', so '5' gives 0x02 + 4 = 0x06. This holds
  // for '1' to '9' only: '0' would come out as 0x01, the code used for Esc below.
  const auto digit = [](char c) { return KeyEvent{static_cast<std::uint8_t>(0x02 + (c - '1')), false, c, false}; };
  switch (input) {
    case pad::kLeft:
    case pad::kStickLeft: return boundKeyEvent(GameKey::AimLeft);
    case pad::kRight:
    case pad::kStickRight: return boundKeyEvent(GameKey::AimRight);
    case pad::kA: return boundKeyEvent(GameKey::Fire);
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
  CappedWarnings capped(warnings);
  forEachSettingLine(text, [&](int line, std::string_view key, std::string_view names) {
    const std::optional<GameKey> setting = settingOf(key);
    const std::string where = "line " + std::to_string(line) + ": ";
    if (!setting) {
      capped.add(where + "not 'aim_left', 'aim_right' or 'fire' = key names");
      return;
    }
    // A bad name is skipped alone; the line's other names still bind. An empty list binds nothing
    // and gives no warning.
    while (!names.empty()) {
      const std::size_t comma = names.find(',');
      const std::string_view name = trimBlanks(names.substr(0, comma));
      // The last name has no comma: the list is emptied outright, since npos + 1 would wrap to 0
      // and the loop would never end.
      names.remove_prefix(comma == std::string_view::npos ? names.size() : comma + 1);
      if (!pcPressOf(PageKey{name, ""})) {
        capped.add(where + "unknown key '" + std::string(name) + "'");
      } else if (bindings.of(name)) {
        // The lookup covers earlier lines too, so a repeat warns even under the same setting.
        capped.add(where + "key '" + std::string(name) + "' is bound twice");
      } else {
        // The name is copied, because it is only a view into the caller's text.
        bindings.bound_.emplace_back(name, *setting);
      }
      names = trimBlanks(names);
    }
  });
  capped.close("");
  return bindings;
}

std::optional<GameKey> KeyBindings::of(std::string_view code) const {
  for (const auto& [name, key] : bound_) {
    if (name == code) return key;
  }
  return std::nullopt;
}

}  // namespace vortaki
