// The window's own settings: full screen, scale, sound, extra keys, gamepad,
// pause on focus loss. They live in a file of their own, apart from the
// game's options (FX, MUSIC, SPEED, SENS), which always start at their
// defaults. No SDL here: the file's rules can be tested on their own.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vortaki {

// Keys bound to one of the game's keys, by SDL key name ("Left", "Z").
struct KeyBinding {
  std::vector<std::string> keys;
  int line = 0;  // where the file set it, for the warnings of a later check; 0: the default
};

struct Settings {
  bool fullscreen = false;
  int scale = 0;    // 0: fitted (host/picture/fit.h); else a whole factor 1..kMaxScale
  int volume = 50;  // 0..100; 50 plays the tone at the level the game was made with
  bool mute = false;
  // Keys that stand in for keypad 4, keypad 6 and space. The arrows aim
  // unless the file says otherwise; the keypad always does.
  KeyBinding aimLeft{{"Left"}}, aimRight{{"Right"}}, fire;
  bool gamepad = true;
  bool pauseOnFocusLoss = false;
  bool record = false;  // keep a recording of each run
  bool overlay = true;  // the host's messages over the picture
  bool colourMarks = false;  // a shape of its own on each alien colour (host/picture/colour_marks.h)
  // Not a setting: there was no file yet (this run wrote the defaults).
  bool firstStart = false;

  static constexpr int kMaxScale = 8;
  static constexpr int kMaxVolume = 100;
  static constexpr int kDefaultVolume = 50;
};

// The largest settings file read; a bigger one is not a settings file.
inline constexpr std::size_t kMaxSettingsBytes = 1024 * 1024;

// Tells whether a key name is one the window knows.
using KeyNameCheck = std::function<bool(std::string_view)>;

// Reads the settings from `text`. Each bad line (not `key = value`, an
// unknown key, a bad value) is skipped and the rest used; the first ten add
// a warning "FILE:LINE: what is wrong", the others one line that counts them.
Settings parseSettings(std::string_view text, const std::string& fileName, const KeyNameCheck& knownKey,
                       std::vector<std::string>& warnings);

// The file as first written: every setting at its default, each with a
// one-line comment, and the gamepad's buttons.
std::string defaultSettingsText();

// $XDG_CONFIG_HOME/vortaki/vortaki.ini, else ~/.config/vortaki/vortaki.ini;
// empty when neither variable gives an absolute path.
std::string settingsPath();

// Reads the file at `path`; writes the default file there when there is none
// (never over one that exists). A file that cannot be read, is not a regular
// file or is larger than kMaxSettingsBytes gives one warning and the defaults.
Settings loadSettings(const std::string& path, const KeyNameCheck& knownKey, std::vector<std::string>& warnings);

}  // namespace vortaki
