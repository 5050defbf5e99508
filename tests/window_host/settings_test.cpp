// The window's settings file: the values it gives, one warning per bad line,
// the default file written once and never over the player's own.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>
#include <string>
#include <vector>

#include "host/window/controls_hint.h"
#include "host/window/settings.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/private_devices.h"
#include "host/window/window_keys.h"

namespace vortaki {
namespace {

bool knownKey(std::string_view name) { return scancodeOfName(name) != SDL_SCANCODE_UNKNOWN; }

std::vector<std::string> warningsOf(const std::string& text, Settings* out = nullptr) {
  std::vector<std::string> warnings;
  const Settings s = parseSettings(text, "vortaki.ini", knownKey, warnings);
  if (out != nullptr) *out = s;
  return warnings;
}

TEST(Settings, TheDefaultFileGivesTheDefaultsAndNoWarning) {
  Settings s;
  s.volume = -1;
  EXPECT_TRUE(warningsOf(defaultSettingsText(), &s).empty());
  EXPECT_FALSE(s.fullscreen);
  EXPECT_EQ(s.scale, 0);
  EXPECT_EQ(s.volume, Settings::kDefaultVolume);
  EXPECT_FALSE(s.mute);
  EXPECT_EQ(s.aimLeft.keys, std::vector<std::string>{"Left"});
  EXPECT_EQ(s.aimRight.keys, std::vector<std::string>{"Right"});
  EXPECT_TRUE(s.fire.keys.empty());
  EXPECT_TRUE(s.gamepad);
  EXPECT_FALSE(s.pauseOnFocusLoss);
  EXPECT_FALSE(s.record);
  EXPECT_TRUE(s.overlay);
  EXPECT_FALSE(s.colourMarks);
}

TEST(Settings, GoodLinesAreUsedWithSpacesCommentsAndAnyCaseOfKeyNames) {
  Settings s;
  EXPECT_TRUE(warningsOf("# mine\n\n  fullscreen=yes\nscale = 3\r\nvolume = 100\nmute = yes\n"
                         "aim_left = Left, z\naim_right =right,X\nfire = Return\ngamepad = no\n"
                         "pause_on_focus_loss = yes\nrecord = yes\noverlay = no\ncolour_marks = yes",
                         &s)
                  .empty());
  EXPECT_TRUE(s.fullscreen);
  EXPECT_EQ(s.scale, 3);
  EXPECT_EQ(s.volume, 100);
  EXPECT_TRUE(s.mute);
  EXPECT_EQ(s.aimLeft.keys, (std::vector<std::string>{"Left", "z"}));
  EXPECT_EQ(s.aimRight.keys, (std::vector<std::string>{"right", "X"}));
  EXPECT_EQ(s.fire.keys, std::vector<std::string>{"Return"});
  EXPECT_EQ(s.aimLeft.line, 7);
  EXPECT_FALSE(s.gamepad);
  EXPECT_TRUE(s.pauseOnFocusLoss);
  EXPECT_TRUE(s.record);
  EXPECT_FALSE(s.overlay);
  EXPECT_TRUE(s.colourMarks);
}

TEST(Settings, TheArrowsAimUnlessTheFileGivesTheirKeysOtherwise) {
  using Names = std::vector<std::string>;
  struct Case {
    const char* text;
    Names left, right, fire;
  };
  const Case cases[] = {
      {"", {"Left"}, {"Right"}, {}},
      {"aim_left =\naim_right =\n", {}, {}, {}},  // the keypad alone, as the game knows it
      {"aim_left = Z\n", {"Z"}, {"Right"}, {}},
      {"fire = left\n", {}, {"Right"}, {"left"}},  // taken from the default, no "bound twice"
      {"aim_left = Right\n", {"Right"}, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Settings s;
    EXPECT_TRUE(warningsOf(c.text, &s).empty());
    EXPECT_EQ(s.aimLeft.keys, c.left);
    EXPECT_EQ(s.aimRight.keys, c.right);
    EXPECT_EQ(s.fire.keys, c.fire);
  }
}

TEST(Settings, EachBadLineGivesOneWarningWithItsLineAndTheRestIsUsed) {
  struct Case {
    const char* line;
    const char* warning;
  };
  const Case cases[] = {
      {"fullscreen", "vortaki.ini:2: not 'key = value'"},
      {"= yes", "vortaki.ini:2: not 'key = value'"},
      {"colour = red", "vortaki.ini:2: unknown setting 'colour'"},
      {"fullscreen = maybe", "vortaki.ini:2: 'fullscreen' is yes or no"},
      {"mute = YES", "vortaki.ini:2: 'mute' is yes or no"},
      {"scale = 9", "vortaki.ini:2: 'scale' is a whole number from 0 to 8"},
      {"scale = -1", "vortaki.ini:2: 'scale' is a whole number from 0 to 8"},
      {"volume = 101", "vortaki.ini:2: 'volume' is a whole number from 0 to 100"},
      {"volume = 5x", "vortaki.ini:2: 'volume' is a whole number from 0 to 100"},
      {"volume =", "vortaki.ini:2: 'volume' is a whole number from 0 to 100"},
      {"aim_left = Left, Nokey", "vortaki.ini:2: unknown key 'Nokey'"},
      {"aim_left = Left,", "vortaki.ini:2: an empty key name"},
      {"aim_right = Z", "vortaki.ini:2: key 'Z' is bound twice"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    Settings s;
    const std::vector<std::string> warnings =
        warningsOf(std::string("volume = 70\n") + c.line + "\naim_left = z\nfire = Space\nscale = 2\n", &s);
    EXPECT_EQ(warnings, std::vector<std::string>{c.warning});
    EXPECT_EQ(s.volume, 70);
    EXPECT_EQ(s.scale, 2);
    EXPECT_EQ(s.aimLeft.keys, std::vector<std::string>{"z"}) << "a bad line leaves the earlier value";
  }
}

TEST(Settings, AKeyBoundTwiceIsDroppedFromTheLaterBindingAloneWhateverItsLength) {
  // A name of 16 or more characters lives outside the string: its warning
  // once read freed memory, and the later line lost its other keys.
  struct Case {
    const char* text;
    std::vector<std::string> aimRight, fire;
    std::vector<std::string> warnings;
  };
  const Case cases[] = {
      {"aim_left = Keypad Backspace\naim_right = Keypad Backspace, X\n", {"X"}, {},
       {"vortaki.ini:2: key 'Keypad Backspace' is bound twice"}},
      {"aim_left = Left\naim_right = Left, X\nfire = x, Return, left\n", {"X"}, {"Return"},
       {"vortaki.ini:2: key 'Left' is bound twice", "vortaki.ini:3: key 'x' is bound twice",
        "vortaki.ini:3: key 'left' is bound twice"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Settings s;
    EXPECT_EQ(warningsOf(c.text, &s), c.warnings);
    EXPECT_EQ(s.aimRight.keys, c.aimRight);
    EXPECT_EQ(s.fire.keys, c.fire);
  }
}

TEST(Settings, TheFirstTenWarningsAreShownThenACountAndNoneSendsControlsToTheTerminal) {
  std::string text;
  for (int i = 0; i < 25; ++i) text += "junk\n";
  const std::vector<std::string> warnings = warningsOf(text + "volume = 7\n");
  ASSERT_EQ(warnings.size(), 11u);
  EXPECT_EQ(warnings[9], "vortaki.ini:10: not 'key = value'");
  EXPECT_EQ(warnings[10], "vortaki.ini: and 15 more lines like this");

  // A clear-screen, a bell, a C1 CSI as UTF-8 and as a raw byte, DEL, a byte
  // that is no UTF-8: each shown as \xNN; a real letter stays.
  EXPECT_EQ(warningsOf("\x1b[2J\x07\xc2\x9b\x9b\x7f\xff\xc3\xbc = 1\n"),
            std::vector<std::string>{"vortaki.ini:1: unknown setting '\\x1b[2J\\x07\\xc2\\x9b\\x9b\\x7f\\xff\xc3\xbc'"});
}

class SettingsFile : public ::testing::Test {
 protected:
  void SetUp() override {
    char name[] = "/tmp/vortaki-settings-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    dir_ = name;
    path_ = dir_ + "/config/vortaki/vortaki.ini";
  }
  void TearDown() override {
    std::error_code ignored;  // a temporary folder: nothing to do if it will not go
    std::filesystem::remove_all(dir_, ignored);
  }

  static std::string read(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

  std::string dir_, path_;
};

TEST_F(SettingsFile, AMissingFileIsWrittenWithTheDefaultsAndThenLeftAlone) {
  std::vector<std::string> warnings;
  EXPECT_TRUE(loadSettings(path_, knownKey, warnings).firstStart);
  EXPECT_TRUE(warnings.empty());
  EXPECT_EQ(read(path_), defaultSettingsText());
  EXPECT_FALSE(loadSettings(path_, knownKey, warnings).firstStart);

  { std::ofstream(path_) << "volume = 20\nbad line\n"; }
  const Settings s = loadSettings(path_, knownKey, warnings);
  EXPECT_EQ(s.volume, 20);
  EXPECT_EQ(warnings, std::vector<std::string>{path_ + ":2: not 'key = value'"});
  EXPECT_EQ(read(path_), "volume = 20\nbad line\n") << "the player's file is never rewritten";
  // Nothing else was left beside it.
  EXPECT_EQ(std::system(("test $(ls -A '" + dir_ + "/config/vortaki' | wc -l) -eq 1").c_str()), 0);
}

TEST_F(SettingsFile, TheDefaultFileGetsTheUmasksModeAndAShortWriteItsOwnReason) {
  const mode_t saved = umask(077);
  std::vector<std::string> warnings;
  loadSettings(path_, knownKey, warnings);
  umask(saved);
  struct stat st{};
  ASSERT_EQ(stat(path_.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  std::filesystem::remove(path_);

  // Cut short by a file-size limit: the reason is the write's, not a stale
  // one from the folders made before it ("File exists").
  const std::string seen = testing::runWithFileSizeLimit(100, [this] {
    std::vector<std::string> w;
    loadSettings(path_, knownKey, w);
    return w.empty() ? "" : w[0];
  });
  EXPECT_EQ(seen, path_ + ": cannot write the default settings: File too large");
  EXPECT_FALSE(std::filesystem::exists(path_));
}

TEST_F(SettingsFile, AnUnreadableFileGivesOneWarningAndTheDefaults) {
  std::filesystem::create_directories(path_);  // a folder where the file should be
  std::vector<std::string> warnings;
  const Settings s = loadSettings(path_, knownKey, warnings);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0], path_ + ": cannot read: Is a directory; using the defaults");
  EXPECT_EQ(s.volume, Settings::kDefaultVolume);
}

// Blocks in open() on a pipe, reads a device without end: anything but a
// regular file is one warning and the defaults, at once.
TEST_F(SettingsFile, APipeADeviceOrAHugeFileIsOneWarningAndTheDefaults) {
  std::filesystem::create_directories(dir_ + "/config/vortaki");
  const auto loadInTime = [this](std::vector<std::string>& warnings) {
    auto loaded = std::async(std::launch::async, [&] { return loadSettings(path_, knownKey, warnings); });
    if (loaded.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
      // Let a reader stuck in open() go: a writer comes and leaves.
      const int writer = open(path_.c_str(), O_WRONLY | O_NONBLOCK);
      if (writer >= 0) close(writer);
      ADD_FAILURE() << "loadSettings still waits after 10 s";
    }
    return loaded.get();
  };

  ASSERT_EQ(mkfifo(path_.c_str(), 0600), 0);
  std::vector<std::string> warnings;
  EXPECT_EQ(loadInTime(warnings).volume, Settings::kDefaultVolume);
  EXPECT_EQ(warnings, std::vector<std::string>{path_ + ": cannot read: not a regular file; using the defaults"});
  std::filesystem::remove(path_);

  {
    std::ofstream big(path_);
    for (int i = 0; i < 120'000; ++i) big << "bad line\n";  // over 1 MB
  }
  warnings.clear();
  EXPECT_EQ(loadInTime(warnings).volume, Settings::kDefaultVolume);
  EXPECT_EQ(warnings, std::vector<std::string>{path_ + ": cannot read: larger than 1024 kB; using the defaults"});
  std::filesystem::remove(path_);

  // A link to /dev/zero, the device bound over a file of ours in a mount
  // namespace of a child's own.
  const std::string zero = dir_ + "/zero";
  std::filesystem::create_symlink(zero, path_);
  std::string why;
  const int status = testing::runWithDevices({{"/dev/zero", zero}}, [&] {
    std::vector<std::string> seen;
    const Settings s = loadSettings(path_, knownKey, seen);
    return seen == std::vector<std::string>{path_ + ": cannot read: not a regular file; using the defaults"} &&
                   s.volume == Settings::kDefaultVolume
               ? 0
               : 1;
  }, why);
  if (status == -1) GTEST_SKIP() << "no device without a mount namespace of our own: " << why;
  EXPECT_EQ(status, 0) << "a link to /dev/zero: not one warning and the defaults (134: aborted)";
}

TEST(SettingsPath, FollowsXdgConfigHomeElseHome) {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  const std::string saved = config != nullptr ? config : "";
  setenv("XDG_CONFIG_HOME", "/x/conf", 1);
  EXPECT_EQ(settingsPath(), "/x/conf/vortaki/vortaki.ini");
  setenv("XDG_CONFIG_HOME", "relative", 1);  // not absolute: ignored, as the base-directory rules say
  setenv("HOME", "/home/p", 1);
  EXPECT_EQ(settingsPath(), "/home/p/.config/vortaki/vortaki.ini");
  if (config != nullptr) setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
  else unsetenv("XDG_CONFIG_HOME");
}

// The first start's line of controls names the keys as the settings make them.
TEST(ControlsHint, NamesTheFirstBoundAimingKeysElseTheKeypad) {
  const struct {
    std::vector<std::string> left, right;
    std::string aim;
  } cases[] = {
      {{}, {}, "keypad 4 6"},
      {{"Left", "Z"}, {"right"}, "\xE2\x86\x90 \xE2\x86\x92"},
      {{"Z"}, {"X"}, "Z X"},
      {{"Left"}, {}, "keypad 4 6"},  // one side alone: the keypad is what aims both ways
  };
  for (const auto& c : cases) {
    Settings s;
    s.aimLeft.keys = c.left;
    s.aimRight.keys = c.right;
    EXPECT_EQ(controlsHint(s), "aim " + c.aim + "  fire space  full screen Alt+Enter  pause Alt+P");
  }
}

}  // namespace
}  // namespace vortaki
