// The host's own controls in the real window under Xvfb: the settings file's
// warnings and bound keys, the pause, Alt+S and Alt+M, as a player uses them.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

// Before Xlib, whose None macro would stand for the overlay's Ink::None.
#include "tests/support/overlay_pixels.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

#include "tests/support/x_session.h"

namespace {

using namespace vortaki::testing;

// X keycodes of the server's default keymap.
constexpr int kKey1 = 10, kReturn = 36, kZ = 52, kX = 53, kKeypad6 = 85, kLeft = 113, kRight = 114, kPause = 127;

std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

class ControlsInXvfb : public XSession {
 protected:
  void SetUp() override {
    XSession::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    output_ = home_ + "/output.txt";
    sound_ = home_ + "/sound.raw";
  }

  void writeSettings(const std::string& text) const {
    std::filesystem::create_directories(home_ + "/config/vortaki");
    std::ofstream(settingsFile()) << text;
  }
  std::string settingsFile() const { return home_ + "/config/vortaki/vortaki.ini"; }

  void startGame() {
    startWindow({VORTAKI_BINARY_DIR "/vortaki"}, {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + sound_}, output_);
  }

  // From the menu into a stage: the playfield's frame and the cannon.
  void startPlaying() {
    ASSERT_TRUE(waitFor([](const Picture& p) { return p.lit(218, 66, 412, 96) > 1000 && p.lit(250, 140, 340, 160) > 50; },
                        40s))
        << "no menu";
    key(kKey1);
    ASSERT_TRUE(waitFor([](const Picture& p) { return p.lit(220, 430, 500, 480) > 20 && p.lit(40, 80, 180, 200) > 50; },
                        20s));
    std::this_thread::sleep_for(1500ms);
  }

  void chord(const std::string& keys) const {
    runCommand(onDisplay("xdotool key --window " + window_ + " " + keys));
    std::this_thread::sleep_for(100ms);
  }

  std::string title() const {
    std::string name = runCommand(onDisplay("xdotool getwindowname " + window_));
    while (!name.empty() && name.back() == '\n') name.pop_back();
    return name;
  }

  // Whether the window's title comes to be `wanted` within a generous while.
  bool titleBecomes(const std::string& wanted) const {
    for (const auto until = SteadyClock::now() + 5s; SteadyClock::now() < until; std::this_thread::sleep_for(50ms)) {
      if (title() == wanted) return true;
    }
    return false;
  }

  std::vector<std::int16_t> samples() const {
    const std::string bytes = readAll(sound_);
    std::vector<std::int16_t> out(bytes.size() / 2);
    std::memcpy(out.data(), bytes.data(), out.size() * 2);
    return out;
  }
  std::size_t soundSize() const { return samples().size(); }

  std::string output_, sound_;
};

TEST_F(ControlsInXvfb, AnEmptyAimLeftGivesTheKeypadBackBadLinesAreWarnedAboutAndFocusLossPauses) {
  const std::string mine = "# mine\naim_left =\nthis is no setting\nvolume = 400\npause_on_focus_loss = yes\n";
  writeSettings(mine);
  startGame();
  ASSERT_NO_FATAL_FAILURE(startPlaying());
  const Picture before = capture();
  key(kLeft, 3);  // bound to nothing: the cursor key as the game knows it, no aiming key
  std::this_thread::sleep_for(500ms);
  EXPECT_EQ(capture().differences(before, 220, 400, 500, 480), 0);
  key(kRight, 5);  // still the default
  EXPECT_TRUE(waitFor([&](const Picture& p) { return p.differences(before, 220, 400, 500, 480) > 20; }, 5s))
      << "the default Right did not turn the cannon";

  const std::string output = readAll(output_);
  EXPECT_NE(output.find("vortaki: " + settingsFile() + ":3: not 'key = value'\n"), std::string::npos) << output;
  EXPECT_NE(output.find("vortaki: " + settingsFile() + ":4: 'volume' is a whole number from 0 to 100\n"),
            std::string::npos);
  EXPECT_EQ(readAll(settingsFile()), mine) << "the player's file was rewritten";

  // The keyboard's focus to the root window, and back.
  const std::string root = runCommand(onDisplay("xdotool search --maxdepth 0 --name '' | head -1"));
  runCommand(onDisplay("xdotool windowfocus " + root));
  EXPECT_TRUE(titleBecomes("VORTAKI (paused)")) << title();
  runCommand(onDisplay("xdotool windowfocus --sync " + window_));
  EXPECT_TRUE(titleBecomes("VORTAKI")) << title();
  // Minimized and restored, the focus kept (the window's state as a window
  // manager would set it; Xvfb has none).
  runCommand(onDisplay("xprop -id " + window_ + " -f _NET_WM_STATE 32a -set _NET_WM_STATE _NET_WM_STATE_HIDDEN"));
  EXPECT_TRUE(titleBecomes("VORTAKI (paused)")) << "minimized: " << title();
  runCommand(onDisplay("xprop -id " + window_ + " -remove _NET_WM_STATE"));
  EXPECT_TRUE(titleBecomes("VORTAKI")) << "restored: " << title();
}

// A laptop's way to play, as the README shows it: Z and X aim, Return fires.
TEST_F(ControlsInXvfb, LettersBoundInTheFileAimAndAnotherKeyFires) {
  writeSettings("aim_left = Z\naim_right = X\nfire = Return\n");
  startGame();
  ASSERT_NO_FATAL_FAILURE(startPlaying());
  const Picture before = capture();
  key(kX, 5);
  Picture right;
  EXPECT_TRUE(waitFor([&](const Picture& p) { return p.differences(before, 220, 400, 500, 480) > 20; }, 5s, &right))
      << "X did not turn the cannon";
  key(kZ, 10);
  Picture left;
  EXPECT_TRUE(waitFor([&](const Picture& p) { return p.differences(right, 220, 400, 500, 480) > 20; }, 5s, &left))
      << "Z did not turn the cannon";
  key(kReturn);
  // The shot leaves the cannon and lands or flies off: the playfield changes.
  EXPECT_TRUE(waitFor([&](const Picture& p) { return p.differences(left, 220, 40, 500, 400) > 100; }, 10s))
      << "Return did not fire";
  EXPECT_EQ(readAll(output_).find("vortaki.ini"), std::string::npos) << "the file gave warnings: " << readAll(output_);
}

TEST_F(ControlsInXvfb, WithoutAFileTheDefaultsAreWrittenAndPauseHoldsTheStageClockAndAltSTakesThePicture) {
  startGame();
  ASSERT_NO_FATAL_FAILURE(startPlaying());
  EXPECT_NE(readAll(settingsFile()).find("\naim_left = Left\n"), std::string::npos) << "no default settings file";
  // The first start's line of controls over the bottom of the picture runs out.
  const vortaki::Overlay hint =
      messagesOverlay(480, {}, "aim \xE2\x86\x90 \xE2\x86\x92  fire space  full screen Alt+Enter  pause Alt+P");
  ASSERT_TRUE(waitFor([&](const Picture& p) { return !showsOverlay(p, hint); }, 15s)) << "the line of controls stays";

  // Compared below the corner's messages ("paused", then the screenshot's name).
  const auto moved = [](const Picture& a, const Picture& b) { return a.differences(b, 0, 56, 640, 480) + a.differences(b, 0, 0, 300, 56); };
  chord("alt+p");
  ASSERT_TRUE(titleBecomes("VORTAKI (paused)")) << title();
  std::this_thread::sleep_for(300ms);
  const Picture paused = capture();
  EXPECT_TRUE(showsOverlay(paused, messagesOverlay(480, {"paused"})));
  key(kKeypad6, 3);  // a paused machine takes no keys
  std::this_thread::sleep_for(2s);
  EXPECT_EQ(moved(capture(), paused), 0) << "the picture (the time left among it) moved while paused";

  // Alt+S: the picture in the window (1x here), pixel for pixel, without the messages.
  chord("alt+s");
  std::string shot;
  for (int i = 0; i < 50 && shot.empty(); ++i) {
    shot = runCommand("ls '" + home_ + "/pictures' 2>/dev/null | grep -E '^vortaki-[0-9]{8}-[0-9]{6}\\.png$'");
    std::this_thread::sleep_for(100ms);
  }
  ASSERT_FALSE(shot.empty()) << "no screenshot";
  shot.pop_back();
  const std::string path = home_ + "/pictures/" + shot;
  EXPECT_NE(readAll(output_).find("vortaki: screenshot saved as " + path), std::string::npos);
  const Picture png = parsePpm(runCommand("convert '" + path + "' ppm:-"));
  ASSERT_EQ(png.width, 640);
  ASSERT_EQ(png.height, 480);
  EXPECT_EQ(moved(png, paused), 0);
  EXPECT_FALSE(showsOverlay(png, messagesOverlay(480, {"paused"})));

  key(kPause);
  EXPECT_TRUE(titleBecomes("VORTAKI")) << title();
  std::this_thread::sleep_for(2500ms);
  const Picture after = capture();
  EXPECT_EQ(after.differences(paused, 220, 400, 500, 480), 0) << "a key pressed while paused reached the game";
  // The time left (the twelfth text row, from column 12) counts on again.
  EXPECT_GT(after.differences(paused, 96, 176, 160, 192), 0);
}

TEST_F(ControlsInXvfb, AltMSilencesAndPauseHoldsTheTuneWhichThenGoesOnWhereItStopped) {
  startGame();
  // Keys reach the window once it shows the title's tiled background.
  ASSERT_TRUE(waitFor([](const Picture& p) { return p.lit(1, 0, 200, 460) > 20000; }, 5s));
  // The title's tune: about 2.9 s of tones from its first note.
  std::size_t start = 0;
  for (int i = 0; i < 200 && start == 0; ++i) {
    const std::vector<std::int16_t> s = samples();
    for (std::size_t j = 0; j < s.size(); ++j) {
      if (s[j] != 0) {
        start = j;
        break;
      }
    }
    std::this_thread::sleep_for(20ms);
  }
  ASSERT_GT(start, 0u) << "no sound";
  const auto silent = [&](std::size_t from, std::size_t to) {
    const std::vector<std::int16_t> s = samples();
    int loud = 0;
    for (std::size_t i = from; i < to && i < s.size(); ++i) loud += s[i] != 0;
    return loud == 0;
  };
  // 250 ms at 48 kHz: the output latency, and the disk driver's file buffer
  // (8 KiB) by which the file lags behind.
  constexpr std::size_t kSettle = 12000;

  chord("alt+m");
  const std::size_t muted = soundSize();
  std::this_thread::sleep_for(600ms);
  const std::size_t unmuted = soundSize();
  chord("alt+m");
  EXPECT_TRUE(silent(muted + kSettle, unmuted)) << "Alt+M did not silence the sound";

  std::this_thread::sleep_for(300ms);
  const std::size_t paused = soundSize();
  key(kPause);
  EXPECT_FALSE(silent(unmuted + kSettle, paused)) << "the tune did not come back after Alt+M";
  std::this_thread::sleep_for(1500ms);
  const std::size_t resumed = soundSize();
  key(kPause);
  EXPECT_TRUE(silent(paused + kSettle, resumed)) << "sound went on while paused";
  std::this_thread::sleep_for(3s);

  // The tune's end came later by the pause, not by the mute.
  const std::vector<std::int16_t> s = samples();
  std::size_t end = resumed + kSettle, quiet = 0;
  for (; end < s.size() && quiet < 14400; ++end) quiet = s[end] == 0 ? quiet + 1 : 0;
  ASSERT_LT(end, s.size()) << "the tune did not end";
  const double tune = static_cast<double>(end - quiet - start - (resumed - paused)) / 48000.0;
  EXPECT_NEAR(tune, 2.9, 0.2);
}

// The tone's loudness from the settings file and the command line: volume 50
// (the default) leaves the game's own level, a tone at 0.3 of full scale, as it is.
TEST_F(ControlsInXvfb, TheVolumeScalesTheGamesOwnLevelAndMuteSilences) {
  struct Case {
    const char* settings;
    std::vector<std::string> args;
    int peak;
  };
  const Case cases[] = {
      {nullptr, {}, 9830},  // no settings file
      {"volume = 25\n", {}, 4915},
      {"volume = 25\n", {"--volume", "100"}, 19660},
      {"mute = yes\n", {}, 0},
      {"volume = 0\n", {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.settings == nullptr ? "no settings file" : c.settings);
    std::remove(settingsFile().c_str());
    if (c.settings != nullptr) writeSettings(c.settings);
    std::remove(sound_.c_str());
    std::vector<std::string> command = {VORTAKI_BINARY_DIR "/vortaki"};
    command.insert(command.end(), c.args.begin(), c.args.end());
    startWindow(command, {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + sound_}, output_);
    // The title's tune has begun well within 3 s of sound: then 1 s of it.
    std::vector<std::int16_t> s;
    std::size_t first = 0;
    for (const auto until = SteadyClock::now() + 20s; SteadyClock::now() < until; std::this_thread::sleep_for(50ms)) {
      s = samples();
      if (c.peak > 0) {
        first = 0;
        while (first < s.size() && s[first] == 0) ++first;
        if (first + 48000 <= s.size()) break;
      } else if (s.size() >= 4 * 48000) {
        break;
      }
    }
    int peak = 0;
    for (std::size_t i = first; i < s.size() && i < first + 48000; ++i) peak = std::max(peak, std::abs(int{s[i]}));
    if (c.peak == 0) {
      EXPECT_GE(s.size(), 4u * 48000) << "not 4 s of sound";
      EXPECT_EQ(peak, 0);
    } else {
      ASSERT_LT(first + 48000, s.size() + 1) << "no tune";
      EXPECT_NEAR(peak, c.peak, c.peak / 100 + 1);
    }
    kill(game_, SIGKILL);
    waitExit(game_, 5000ms);
    game_ = -1;
  }
}

// Whether the X server shows a mouse cursor where the pointer is (XFixes
// gives the cursor's image; a hidden one has no opaque pixel).
bool cursorShown(const std::string& display) {
  Display* x = XOpenDisplay(display.c_str());
  if (x == nullptr) return false;
  int opaque = 0;
  if (XFixesCursorImage* image = XFixesGetCursorImage(x)) {
    for (int i = 0; i < image->width * image->height; ++i) opaque += (image->pixels[i] >> 24) != 0;
    XFree(image);
  }
  XCloseDisplay(x);
  return opaque > 0;
}

// (Xvfb has no window manager: the full-screen window keeps its size, but
// the game takes it as full screen all the same.)
TEST_F(ControlsInXvfb, TheMouseCursorIsHiddenOverTheWindowInFullScreenOnly) {
  startWindow({VORTAKI_BINARY_DIR "/vortaki", "--fullscreen"}, {"SDL_AUDIODRIVER=dummy"}, output_);
  ASSERT_TRUE(waitFor([](const Picture& p) { return p.lit(0, 0, p.width, p.height) > 20000; }, 10s)) << "no title";
  // Whether the cursor, with the pointer over the window or off it, comes to
  // be shown as `expected` within a generous while.
  const auto becomes = [&](bool overWindow, bool expected) {
    runCommand(onDisplay(overWindow ? "xdotool mousemove --window " + window_ + " 320 240" : "xdotool mousemove 0 0"));
    for (const auto until = SteadyClock::now() + 5s; SteadyClock::now() < until; std::this_thread::sleep_for(50ms)) {
      if (cursorShown(display_) == expected) return true;
    }
    return false;
  };
  EXPECT_TRUE(becomes(true, false)) << "a cursor over the full-screen picture";
  EXPECT_TRUE(becomes(false, true)) << "the desktop's cursor went too";
  chord("alt+Return");
  EXPECT_TRUE(becomes(true, true)) << "no cursor over the window out of full screen";
  chord("alt+Return");
  EXPECT_TRUE(becomes(true, false)) << "a cursor over the picture back in full screen";
}

class BigScreen : public ControlsInXvfb {
 protected:
  std::string screenSize() const override { return "1600x1200x24"; }

  // The window's size when the game starts with `args` (after the settings file).
  std::string sizeWith(const std::vector<std::string>& args) {
    std::vector<std::string> command = {VORTAKI_BINARY_DIR "/vortaki"};
    command.insert(command.end(), args.begin(), args.end());
    startWindow(command, {"SDL_AUDIODRIVER=dummy"}, output_);
    std::this_thread::sleep_for(500ms);
    const std::string geometry = runCommand(onDisplay("xdotool getwindowgeometry " + window_));
    kill(game_, SIGKILL);
    waitExit(game_, 5000ms);
    game_ = -1;
    const std::size_t at = geometry.find("Geometry: ");
    return at == std::string::npos ? geometry : geometry.substr(at + 10, geometry.find('\n', at) - at - 10);
  }
};

// (Full screen needs a window manager, which Xvfb alone does not have.)
TEST_F(BigScreen, TheScaleComesFromTheFileAndTheCommandLineOverIt) {
  EXPECT_EQ(sizeWith({}), "1280x960") << "2x where the desktop has room, as always";
  writeSettings("scale = 1\n");
  EXPECT_EQ(sizeWith({}), "640x480");
  EXPECT_EQ(sizeWith({"--scale", "2"}), "1280x960");
}

class HugeScreen : public ControlsInXvfb {
 protected:
  std::string screenSize() const override { return "2400x1800x24"; }
};

// A window with room for 2x keeps the player's 1x.
TEST_F(HugeScreen, AFixedScaleHoldsInALargerWindow) {
  startWindow({VORTAKI_BINARY_DIR "/vortaki", "--scale", "1"}, {"SDL_AUDIODRIVER=dummy"}, output_);
  runCommand(onDisplay("xdotool windowsize --sync " + window_ + " 1300 1000"));
  // The title's tiles at 1x in the middle, black all round.
  Picture title;
  ASSERT_TRUE(waitFor(
      [](const Picture& p) {
        return p.width == 1300 && p.lit((p.width - 640) / 2 + 1, (p.height - 480) / 2, (p.width - 640) / 2 + 200,
                                        (p.height - 480) / 2 + 460) > 20000;
      },
      10s));
  std::this_thread::sleep_for(1500ms);  // and the title's pictures drawn into it since
  title = capture();
  const int x = (title.width - 640) / 2, y = (title.height - 480) / 2;
  EXPECT_EQ(title.lit(0, 0, title.width, y) + title.lit(0, y + 480, title.width, title.height) + title.lit(0, y, x, y + 480) +
                title.lit(x + 640, y, title.width, y + 480),
            0);
}

}  // namespace
