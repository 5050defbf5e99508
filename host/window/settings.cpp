// The settings file: `key = value` lines, `#` comments, one warning per bad line.
#include "host/window/settings.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "host/platform/platform.h"
#include "host/window/settings_file.h"
#include "host/settings/capped_warnings.h"
#include "host/settings/setting_lines.h"

namespace vortaki {

namespace {

// Only the exact lower-case words match; anything else leaves `out` as it was, so a bad line keeps
// the default or an earlier line's value.
bool parseYesNo(std::string_view v, bool& out) {
  if (v == "yes") out = true;
  else if (v == "no") out = false;
  else return false;
  return true;
}

bool parseNumber(std::string_view v, int low, int high, int& out) {
  int n = 0;
  const auto [end, error] = std::from_chars(v.data(), v.data() + v.size(), n);
  // from_chars stops at the first character it cannot use, so the end check refuses trailing text:
  // for 0 to 8, "4" passes, "4x" stops short of the end and "9" is out of range. `out` changes
  // only on success.
  if (error != std::errc{} || end != v.data() + v.size() || n < low || n > high) return false;
  out = n;
  return true;
}

// A comma-separated list of key names; empty for none. The first unknown
// name, if any, goes to `bad`.
bool parseKeys(std::string_view v, const KeyNameCheck& knownKey, std::vector<std::string>& out, std::string& bad) {
  out.clear();
  // An empty value succeeds with no keys, which is how `fire =` binds nothing; the loop would
  // refuse it as an empty name.
  if (v.empty()) return true;
  for (;;) {
    const std::size_t comma = v.find(',');
    const std::string_view name = trimBlanks(v.substr(0, comma));
    // For "Left, Z" the first turn takes Left and drops five characters, the second trims " Z" to
    // Z and finds no comma. In "Left," the second turn sees an empty name, so a trailing comma
    // fails the whole value.
    if (name.empty() || !knownKey(name)) {
      bad = name.empty() ? "an empty key name" : "unknown key '" + std::string(name) + "'";
      return false;
    }
    out.emplace_back(name);
    if (comma == std::string_view::npos) return true;
    v.remove_prefix(comma + 1);
  }
}

// Applies one `key = value`; returns what is wrong, or empty.
std::string apply(Settings& s, std::string_view key, std::string_view value, int line, const KeyNameCheck& knownKey) {
  const auto yesNo = [&](bool& field) { return parseYesNo(value, field) ? "" : "'" + std::string(key) + "' is yes or no"; };
  // Parses into a list of its own, so one bad name leaves the binding untouched. Success also
  // stores the line, which later marks the binding as given by the file, even when its list is
  // empty.
  const auto keys = [&](KeyBinding& binding) -> std::string {
    std::vector<std::string> names;
    std::string bad;
    if (!parseKeys(value, knownKey, names, bad)) return bad;
    binding = KeyBinding{std::move(names), line};
    return "";
  };
  if (key == "fullscreen") return yesNo(s.fullscreen);
  if (key == "mute") return yesNo(s.mute);
  if (key == "gamepad") return yesNo(s.gamepad);
  if (key == "pause_on_focus_loss") return yesNo(s.pauseOnFocusLoss);
  if (key == "record") return yesNo(s.record);
  if (key == "overlay") return yesNo(s.overlay);
  if (key == "colour_marks") return yesNo(s.colourMarks);
  if (key == "scale") {
    // The limits in this message and the volume's are plain text and have to change along with
    // kMaxScale and kMaxVolume.
    return parseNumber(value, 0, Settings::kMaxScale, s.scale) ? "" : "'scale' is a whole number from 0 to 8";
  }
  if (key == "volume") {
    return parseNumber(value, 0, Settings::kMaxVolume, s.volume) ? "" : "'volume' is a whole number from 0 to 100";
  }
  if (key == "aim_left") return keys(s.aimLeft);
  if (key == "aim_right") return keys(s.aimRight);
  if (key == "fire") return keys(s.fire);
  return "unknown setting '" + std::string(key) + "'";
}

// A key the file binds is taken from a default binding that had it
// (`fire = Left` fires with Left and no longer aims), without a word.
void dropFromDefaults(Settings& s) {
  // Acts only between bindings with a line and those still at 0: `fire = Left` empties the default
  // aimLeft, while clashes between two bindings from the file are left to dropKeysBoundTwice.
  KeyBinding* bindings[] = {&s.aimLeft, &s.aimRight, &s.fire};
  for (KeyBinding* given : bindings) {
    if (given->line == 0) continue;
    for (KeyBinding* byDefault : bindings) {
      if (byDefault->line != 0) continue;
      std::erase_if(byDefault->keys, [&](const std::string& name) {
        return std::any_of(given->keys.begin(), given->keys.end(),
                           [&](const std::string& other) { return strcasecmp(name.c_str(), other.c_str()) == 0; });
      });
    }
  }
}

// The same key bound twice in the file would send two different keys: the first
// binding keeps it (aim_left before aim_right before fire, then the order on
// the line), and each later one loses that key alone, with one warning.
void dropKeysBoundTwice(Settings& s, CappedWarnings& warnings, const std::string& fileName) {
  std::vector<std::string> taken;
  // The order of this list decides who keeps a key. With `aim_left = Z` and `fire = Z, X`, `taken`
  // holds Z by the time fire is looked at, so fire keeps X alone.
  for (KeyBinding* binding : {&s.aimLeft, &s.aimRight, &s.fire}) {
    std::vector<std::string> kept;
    for (std::string& name : binding->keys) {
      const bool twice = std::any_of(taken.begin(), taken.end(),
                                     [&name](const std::string& t) { return strcasecmp(t.c_str(), name.c_str()) == 0; });
      if (twice) {
        warnings.add(fileName + ":" + std::to_string(binding->line) + ": key '" + name + "' is bound twice");
      } else {
        // Copied before the move: the other way round, an emptied name could be recorded and later
        // duplicates missed.
        taken.push_back(name);
        kept.push_back(std::move(name));
      }
    }
    binding->keys = std::move(kept);
  }
}

}  // namespace

Settings parseSettings(std::string_view text, const std::string& fileName, const KeyNameCheck& knownKey,
                       std::vector<std::string>& warnings) {
  Settings s;
  CappedWarnings capped(warnings);
  forEachSettingLine(text, [&](int line, std::string_view key, std::string_view value) {
    const std::string problem = key.empty() ? "not 'key = value'" : apply(s, key, value, line, knownKey);
    if (!problem.empty()) capped.add(fileName + ":" + std::to_string(line) + ": " + problem);
  });
  // Both passes need the final bindings, so they wait until the last line is read. Defaults give
  // way first; otherwise the default aim_left would claim Left ahead of `fire = Left`, and the key
  // the player set would be dropped with a warning.
  dropFromDefaults(s);
  dropKeysBoundTwice(s, capped, fileName);
  capped.close(fileName + ": ");
  return s;
}

std::string defaultSettingsText() {
  // These values must agree with the member defaults of Settings: the first run uses the members,
  // later runs parse this text. Once read back, `aim_left = Left` counts as given by the file and
  // no longer yields to `fire = Left`.
  return "# VORTAKI's window settings: one `key = value` a line; `#` starts a comment.\n"
         "# The game's own options (FX, MUSIC, SPEED, SENS) are set in the game and start\n"
         "# at their defaults every time. Options on the command line override this file.\n"
         "\n"
         "# Start in full screen (Alt+Enter switches): yes or no.\n"
         "fullscreen = no\n"
         "# Picture scale: 0 fits it to the window or the screen, sharp; 1 to 8 a fixed factor.\n"
         "scale = 0\n"
         "# Sound volume, 0 to 100; 50 is the game's own level, 100 twice as loud.\n"
         "volume = 50\n"
         "# Start with the sound off (Alt+M switches): yes or no.\n"
         "mute = no\n"
         "# Keys for aiming left and right and extra keys for firing, by key name, commas\n"
         "# between: aim_left = Left, Z. They send keypad 4, keypad 6 and space, the keypad's\n"
         "# as with Num Lock off, so they never type a digit. The keypad always aims;\n"
         "# an empty aim_left and aim_right leave it the only aiming keys.\n"
         "aim_left = Left\n"
         "aim_right = Right\n"
         "fire =\n"
         "# Play with a gamepad: yes or no. D-pad or left stick: aim; A: fire (space);\n"
         "# Start: 1; X: 2; Y: 3; left shoulder: 4; B: 5; Back: any other key (Esc).\n"
         "gamepad = yes\n"
         "# Pause while the window is in the background or minimized: yes or no.\n"
         "pause_on_focus_loss = no\n"
         "# Keep a recording of every run: yes or no.\n"
         "record = no\n"
         "# Short messages over the picture (paused, sound off, screenshot ...): yes or no.\n"
         "overlay = yes\n"
         "# Mark each alien colour with a shape of its own, for colour-blind players: yes or no.\n"
         "colour_marks = no\n";
}

std::string settingsPath() { return platform::settingsPath(); }

Settings loadSettings(const std::string& path, const KeyNameCheck& knownKey, std::vector<std::string>& warnings) {
  std::string text;
  int error = 0;
  const std::string problem = readSettingsFile(path, text, error);
  // Tested before `problem`, which is set for a missing file as well. Only ENOENT leads to
  // writing; a failed write costs a warning and the run still counts as a first start.
  if (error == ENOENT) {
    if (const std::string unwritten = writeNewSettingsFile(path, defaultSettingsText()); !unwritten.empty()) {
      warnings.push_back(printable(path + ": cannot write the default settings: " + unwritten));
    }
    Settings first;
    first.firstStart = true;
    return first;
  }
  if (!problem.empty()) {
    warnings.push_back(printable(path + ": cannot read: " + problem + "; using the defaults"));
    return Settings{};
  }
  return parseSettings(text, path, knownKey, warnings);
}

}  // namespace vortaki
