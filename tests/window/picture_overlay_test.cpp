// The picture as the window shows it under Xvfb, with real X key events:
// full screen filled by the fit rule (a whole factor or the sharp scale),
// compared pixel by pixel with the rule applied to the Alt+S screenshot of
// the same moment; the window's smallest size; and each of the host's
// messages in the window's pixels but never in a screenshot or a replay.
#include <gtest/gtest.h>

#include <signal.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "host/picture/fit.h"
#include "host/picture/host_messages.h"
#include "host/picture/sharp_scaler.h"
#include "tests/support/overlay_pixels.h"
#include "tests/support/x_session.h"

namespace {

using namespace vortaki::testing;
namespace fs = std::filesystem;
using vortaki::Fit;
using vortaki::HostMessages;
using vortaki::Overlay;

// X keycodes of the server's default keymap.
constexpr int kKey1 = 10, kKey4 = 13;

Picture pictureFile(const fs::path& png) { return parsePpm(runCommand("convert '" + png.string() + "' ppm:-")); }

// What the window must show: the game's picture (a screenshot, up to 16
// colours) fitted by the rule (the sharp scale worked step by step) with
// `overlay` over it. 24-bit RGB, as the capture gives it.
std::vector<std::uint32_t> expectedWindow(const Picture& game, int w, int h, const Overlay& overlay) {
  std::vector<std::uint8_t> attributes;
  vortaki::Picture picture{nullptr, game.height, {}};
  std::map<std::uint32_t, std::uint8_t> index;
  for (int y = 0; y < game.height; ++y) {
    for (int x = 0; x < game.width; ++x) {
      const std::uint32_t c = game.at(x, y) | 0xFF000000u;
      const auto [at, added] = index.emplace(c, static_cast<std::uint8_t>(index.size()));
      if (added && at->second < 16) picture.colours[at->second] = c;
      attributes.push_back(at->second);
    }
  }
  EXPECT_LE(index.size(), 16u) << "a screenshot of more than 16 colours";
  picture.attributes = attributes.data();
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(w) * h, vortaki::kOpaqueBlack);
  const vortaki::PixelRows target{reinterpret_cast<std::uint8_t*>(pixels.data()), w * 4, w, h};
  const Fit fit = vortaki::fitPicture(w, h, game.height);
  if (fit.scale > 0) {
    vortaki::drawPictureRows(picture, target, vortaki::Placement{fit.scale, fit.rect.x, fit.rect.y}, 0, game.height);
  } else {
    vortaki::drawSharpPlain(picture, target, fit.rect);
  }
  vortaki::composeOverlay(overlay, target, fit.rect);
  for (std::uint32_t& p : pixels) p &= 0xFFFFFFu;
  return pixels;
}

// Pixels of the capture that differ from `expected`.
int differences(const Picture& capture, const std::vector<std::uint32_t>& expected) {
  if (static_cast<std::size_t>(capture.width) * capture.height != expected.size()) return -1;
  int n = 0;
  for (int y = 0; y < capture.height; ++y)
    for (int x = 0; x < capture.width; ++x) n += capture.at(x, y) != expected[static_cast<std::size_t>(y) * capture.width + x];
  return n;
}

class PictureInXvfb : public XSession {
 protected:
  void TearDown() override {
    if (windowManager_ > 0) {
      kill(windowManager_, SIGKILL);
      waitpid(windowManager_, nullptr, 0);
    }
    XSession::TearDown();
  }

  // Openbox, as a desktop would have it, ready once it names itself on the root window.
  void startWindowManager() {
    if (!haveTool("openbox")) GTEST_SKIP() << "openbox is missing";
    windowManager_ = spawnProcess({"openbox", "--sm-disable"}, {"DISPLAY=" + display_});
    ASSERT_GT(windowManager_, 0);
    for (const auto until = SteadyClock::now() + 10s; SteadyClock::now() < until; std::this_thread::sleep_for(50ms)) {
      if (runCommand(onDisplay("xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null")).find("window id") != std::string::npos) return;
    }
    FAIL() << "openbox did not start";
  }

  void writeSettings(const std::string& text) {
    fs::create_directories(fs::path(home_) / "config/vortaki");
    std::ofstream(fs::path(home_) / "config/vortaki/vortaki.ini") << text;
  }

  void startGame(const std::vector<std::string>& options = {}) {
    std::vector<std::string> args = {VORTAKI_BINARY_DIR "/vortaki"};
    args.insert(args.end(), options.begin(), options.end());
    startWindow(args, {"SDL_AUDIODRIVER=dummy"}, output());
  }

  std::string output() const { return home_ + "/output.txt"; }

  void chord(const std::string& keys) const { runCommand(onDisplay("xdotool key --window " + window_ + " " + keys)); }

  bool waitForTitle(const std::string& title) const {
    for (const auto until = SteadyClock::now() + 10s; SteadyClock::now() < until; std::this_thread::sleep_for(50ms)) {
      if (runCommand(onDisplay("xdotool getwindowname " + window_)) == title + "\n") return true;
    }
    return false;
  }

  // Alt+S, and the screenshot it writes (moved out of the pictures folder).
  fs::path screenshot() {
    const fs::path pictures = fs::path(home_) / "pictures";
    chord("alt+s");
    for (const auto until = SteadyClock::now() + 10s; SteadyClock::now() < until; std::this_thread::sleep_for(50ms)) {
      std::error_code ec;
      for (const auto& e : fs::directory_iterator(pictures, ec)) {
        if (!e.path().filename().string().starts_with("vortaki-")) continue;  // not the temporary
        // The name is claimed by an empty file first; the picture replaces it whole.
        if (fs::file_size(e.path(), ec) == 0 || ec) continue;
        const fs::path kept = fs::path(home_) / e.path().filename();
        fs::rename(e.path(), kept);
        return kept;
      }
    }
    return {};
  }

  // The menu, at the picture's place in a window of any size.
  bool menuShown(const Picture& p) const {
    const Fit fit = vortaki::fitPicture(p.width, p.height, 480);
    const auto at = [&](int x, int y) {
      return std::pair{fit.rect.x + x * fit.rect.w / 640, fit.rect.y + y * fit.rect.h / 480};
    };
    const auto [x0, y0] = at(218, 66);
    const auto [x1, y1] = at(412, 96);
    const auto [a0, b0] = at(250, 140);
    const auto [a1, b1] = at(340, 160);
    const double area = static_cast<double>(fit.rect.w) * fit.rect.h / (640.0 * 480.0);
    return p.lit(x0, y0, x1, y1) > 1000 * area && p.lit(a0, b0, a1, b1) > 50 * area;
  }

  // Paused (Alt+P) and Alt+S: the 1x window becomes exactly the screenshot
  // with "paused" held over it and the screenshot's name said below, and no
  // other message, within `limit`.
  ::testing::AssertionResult pausedIsTheScreenshotWithItsMessages(std::chrono::seconds limit) {
    chord("alt+p");
    if (!waitForTitle("VORTAKI (paused)")) return ::testing::AssertionFailure() << "not paused";
    const fs::path shot = screenshot();
    if (shot.empty()) return ::testing::AssertionFailure() << "no screenshot";
    const Overlay messages = messagesOverlay(480, {"paused", "screenshot: " + shot.filename().string()});
    const std::vector<std::uint32_t> expected = expectedWindow(pictureFile(shot), 640, 480, messages);
    if (waitFor([&](const Picture& p) { return differences(p, expected) == 0; }, limit)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << differences(capture(), expected)
                                         << " pixels differ from the screenshot with 'paused' and its name over it";
  }

  pid_t windowManager_ = -1;
};

class FullScreen : public PictureInXvfb, public ::testing::WithParamInterface<const char*> {
 protected:
  std::string screenSize() const override { return std::string(GetParam()) + "x24"; }
};

// Paused at the menu (so the picture stands still), the window is the
// screenshot fitted by the rule, pixel for pixel; `overlay = no` keeps
// "paused" and "screenshot: ..." out of it.
TEST_P(FullScreen, FillsTheHeightCentredByTheFitRule) {
  startWindowManager();
  if (IsSkipped() || HasFatalFailure()) return;
  writeSettings("overlay = no\n");
  startGame({"--fullscreen"});
  const int w = std::stoi(GetParam()), h = std::stoi(std::string(GetParam()).substr(std::string(GetParam()).find('x') + 1));
  ASSERT_TRUE(waitFor([&](const Picture& p) { return p.width == w && p.height == h && menuShown(p); }, 40s)) << "no menu in full screen";
  chord("alt+p");
  ASSERT_TRUE(waitForTitle("VORTAKI (paused)"));
  const fs::path shot = screenshot();
  ASSERT_FALSE(shot.empty()) << "no screenshot";
  const std::vector<std::uint32_t> expected = expectedWindow(pictureFile(shot), w, h, Overlay(480));
  Picture last;
  EXPECT_TRUE(waitFor([&](const Picture& p) { return differences(p, expected) == 0; }, 10s, &last))
      << differences(capture(), expected) << " pixels differ from the fit rule";
  const Fit fit = vortaki::fitPicture(w, h, 480);
  EXPECT_EQ(fit.rect.h, h == 1080 ? 960 : h);  // 1080: 2x, 60 lines of black above and below
}

INSTANTIATE_TEST_SUITE_P(Screens, FullScreen, ::testing::Values("1366x768", "1920x1080"),
                         [](const auto& screen) { return std::string("at") + screen.param; });

// A window made smaller than the picture is put back to 640 x 480, by the
// window manager or, without one, by the game.
TEST_F(PictureInXvfb, TheWindowRefusesToShrinkBelowThePicture) {
  for (const bool manager : {false, true}) {
    SCOPED_TRACE(manager ? "with a window manager" : "without a window manager");
    if (manager) {
      kill(game_, SIGKILL);
      waitpid(game_, nullptr, 0);
      startWindowManager();
      if (IsSkipped() || HasFatalFailure()) return;
    }
    startGame();
    ASSERT_TRUE(waitFor([&](const Picture& p) { return menuShown(p); }, 40s)) << "no menu";
    // Wholly on the screen, or xwd sees only the part that is.
    runCommand(onDisplay("xdotool windowmove " + window_ + " 0 0 windowsize " + window_ + " 800 600"));
    ASSERT_TRUE(waitFor([](const Picture& p) { return p.width == 800 && p.height == 600; }, 10s))
        << "not resized: " << capture().width << "x" << capture().height;
    runCommand(onDisplay("xdotool windowsize " + window_ + " 320 240"));
    EXPECT_TRUE(waitFor([&](const Picture& p) { return p.width == 640 && p.height == 480 && menuShown(p); }, 10s))
        << capture().width << "x" << capture().height;
  }
}

// A fixed scale with no room is shown at the largest that fits, and one line says so.
TEST_F(PictureInXvfb, AScaleThatDoesNotFitIsTheLargestThatDoesWithOneLine) {
  startGame({"--scale", "3"});
  ASSERT_TRUE(waitFor([&](const Picture& p) { return menuShown(p); }, 40s)) << "no menu";
  EXPECT_EQ(capture().width, 640);
  std::ifstream in(output());
  const std::string said((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::string line = "vortaki: scale 3 does not fit in 640 x 480; showing 1x\n";
  EXPECT_NE(said.find(line), std::string::npos) << said;
  EXPECT_EQ(said.find(line), said.rfind(line)) << "said more than once: " << said;
}

// A first start, recorded: each message is in the window's pixels; the
// screenshots and the replay of the recording hold the game's picture alone,
// and the window is exactly that picture with the messages over it. A second
// start, the settings file now written, shows no line of controls.
TEST_F(PictureInXvfb, EachMessageShowsInTheWindowAndNeverInTheScreenshotsOrTheReplay) {
  const std::string hint = "aim \xE2\x86\x90 \xE2\x86\x92  fire space  full screen Alt+Enter  pause Alt+P";
  const fs::path recording = fs::path(home_) / "game.keys";
  startWindowManager();  // for full screen
  if (IsSkipped() || HasFatalFailure()) return;
  startGame({"--record", recording.string()});
  EXPECT_TRUE(waitFor([&](const Picture& p) { return showsOverlay(p, messagesOverlay(480, {"recording to game.keys"}, hint)); }, 10s))
      << "no line of controls or 'recording to'";
  ASSERT_TRUE(waitFor([&](const Picture& p) { return menuShown(p); }, 40s)) << "no menu";
  chord("alt+m");
  EXPECT_TRUE(waitFor([&](const Picture& p) { return showsOverlay(p, messagesOverlay(480, {"sound off"})); }, 10s));
  chord("alt+m");
  EXPECT_TRUE(waitFor([&](const Picture& p) { return showsOverlay(p, messagesOverlay(480, {"sound on"})); }, 10s));

  // Once the line of controls has gone (eight seconds after the start).
  EXPECT_TRUE(pausedIsTheScreenshotWithItsMessages(15s));
  chord("alt+p");
  ASSERT_TRUE(waitForTitle("VORTAKI"));

  chord("alt+Return");
  EXPECT_TRUE(waitFor([&](const Picture& p) {
    return p.width == 1024 && showsOverlay(p, messagesOverlay(480, {"full screen: Alt+Enter to leave"}));
  }, 10s)) << "no full-screen message";
  chord("alt+Return");
  ASSERT_TRUE(waitFor([](const Picture& p) { return p.width == 640; }, 10s));

  // The farewell page says what ends it; the replay's last picture is the
  // screenshot, and the window that picture with the messages.
  key(kKey4);
  const Overlay farewell = messagesOverlay(400, {}, "press a key or close the window");
  ASSERT_TRUE(waitFor([&](const Picture& p) { return showsOverlay(p, farewell); }, 10s)) << "no farewell line";
  const fs::path page = screenshot();
  ASSERT_FALSE(page.empty());
  const Overlay pageOverlay = messagesOverlay(400, {"screenshot: " + page.filename().string()}, "press a key or close the window");
  EXPECT_TRUE(waitFor([&](const Picture& p) { return differences(p, expectedWindow(pictureFile(page), 640, 480, pageOverlay)) == 0; }, 10s))
      << "the farewell page is not the screenshot with the messages over it";
  key(kKey1);
  ASSERT_EQ(waitExit(game_, 10'000ms), 0);
  game_ = -1;
  // The window went at the press: its release, which xdotool sends through
  // the server's own keyboard to the focused window, never came.
  runCommand(onDisplay("xdotool keyup 10"));
  const fs::path replayed = fs::path(home_) / "replayed.png";
  ASSERT_EQ(std::system((std::string(VORTAKI_BINARY_DIR "/vortaki-replay --keys ") + recording.string() + " --png end=" +
                         replayed.string() + " 2>/dev/null").c_str()), 0);
  EXPECT_EQ(pictureFile(replayed).rgb, pictureFile(page).rgb) << "the replay is not the game's own picture";
  EXPECT_EQ(pictureFile(page).height, 400);

  // The second start: no line of controls, only what is said.
  startGame();
  ASSERT_TRUE(waitFor([&](const Picture& p) { return menuShown(p); }, 40s)) << "no menu";
  EXPECT_TRUE(pausedIsTheScreenshotWithItsMessages(10s));
}

}  // namespace
