// The vortaki binary in a real X server (Xvfb): what the player sees and
// hears. Keys go in as raw X keycodes, pictures come out through xwd, the
// sound through SDL's disk driver. Skipped where Xvfb or the tools are missing.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/overlay_pixels.h"
#include "tests/support/x_session.h"

namespace {

using namespace vortaki::testing;

// X keycodes of the server's default keymap.
constexpr int kKey1 = 10, kKey3 = 12, kKey4 = 13, kKey5 = 14, kKeypad6 = 85;

class GameInXvfb : public XSession {
 protected:
  void SetUp() override {
    XSession::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    char name[] = "/tmp/vortaki-sound-XXXXXX";
    const int fd = mkstemp(name);
    ASSERT_GE(fd, 0);
    close(fd);
    soundFile_ = name;
  }

  void TearDown() override {
    XSession::TearDown();
    if (!soundFile_.empty()) std::remove(soundFile_.c_str());
  }

  void startGame() {
    startWindow({VORTAKI_BINARY_DIR "/vortaki"}, {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + soundFile_});
  }

  // The menu is up: the logo stands in place and "1)- PLAY." is printed.
  static bool menuShown(const Picture& p) { return p.lit(218, 66, 412, 96) > 1000 && p.lit(250, 140, 340, 160) > 50; }

  std::string soundFile_;
};

TEST_F(GameInXvfb, TitleOptionsAndFarewellAsThePlayerSeesAndHearsThem) {
  startGame();
  // The title's tiled background: the tile frames left of the panel.
  Picture title;
  ASSERT_TRUE(waitFor([](const Picture& p) { return p.width == 640 && p.height == 480 && p.lit(1, 0, 200, 460) > 20000; },
                      5s, &title));
  EXPECT_LT(title.lit(200, 40, 440, 440), 3000) << "the centre panel is black but for the credits";
  EXPECT_EQ(title.at(0, 100), 0u) << "column 0 stays black";

  Picture menu;
  ASSERT_TRUE(waitFor(menuShown, 30s, &menu)) << "no menu";
  key(kKey3);
  Picture options;
  ASSERT_TRUE(waitFor([&](const Picture& p) { return p.differences(menu, 200, 120, 440, 300) > 500; }, 10s, &options))
      << "\"3\" did not open the options page";
  key(kKey5);
  ASSERT_TRUE(waitFor(menuShown, 30s)) << "\"5\" did not go back to the title";

  key(kKey4);
  // The farewell page: 80 x 25 text, light grey on black, 640 x 400, and
  // over it the host's line of what ends it, white on black.
  const vortaki::Overlay line = messagesOverlay(400, {}, "press a key or close the window");
  Picture farewell;
  ASSERT_TRUE(waitFor([&](const Picture& p) { return p.lit(0, 0, 640, 400) > 200 && showsOverlay(p, line); }, 10s, &farewell));
  ASSERT_GE(farewell.height, 400);
  const int top = (farewell.height - 400) / 2;
  int grey = 0, other = 0;
  for (int y = top; y < top + 400; ++y) {
    if (y >= top + line.inked().y0 && y < top + line.inked().y1) continue;
    for (int x = 0; x < 640; ++x) {
      const std::uint32_t c = farewell.at(x, y);
      if (c == 0xAAAAAAu) ++grey;
      else if (c != 0) ++other;
    }
  }
  EXPECT_GT(grey, 200);
  EXPECT_EQ(other, 0);
  std::this_thread::sleep_for(500ms);
  EXPECT_EQ(waitExit(game_, 0ms), -1) << "the farewell page stays until a key";
  key(kKey1);
  EXPECT_EQ(waitExit(game_, 5000ms), 0);
  game_ = -1;

  // The first note of the intro tune is B in octave 0: 123 Hz.
  std::ifstream in(soundFile_, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::int16_t> samples(bytes.size() / 2);
  std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
  std::size_t first = 0;
  while (first < samples.size() && std::abs(samples[first]) < 1000) ++first;
  const std::size_t window = 7200;  // 0.15 s at 48 kHz, inside the note
  ASSERT_GT(samples.size(), first + 1000 + window) << "no sound recorded";
  int crossings = 0;
  for (std::size_t i = first + 1000; i < first + 1000 + window; ++i) {
    crossings += (samples[i - 1] < 0) != (samples[i] < 0);
  }
  const double hz = crossings / 2.0 / 0.15;
  EXPECT_NEAR(hz, 123.0, 8.0);
}

TEST_F(GameInXvfb, KeypadSixMovesTheCannonAndClosingEndsAtOnce) {
  startGame();
  ASSERT_TRUE(waitFor(menuShown, 40s)) << "no menu";
  key(kKey1);
  // The play screen: the playfield's frame and the cannon under it.
  Picture before;
  ASSERT_TRUE(waitFor([](const Picture& p) { return p.lit(220, 430, 500, 480) > 20 && p.lit(40, 80, 180, 200) > 50; },
                      20s, &before));
  std::this_thread::sleep_for(1500ms);
  before = capture();
  key(kKeypad6, 5);
  EXPECT_TRUE(waitFor([&](const Picture& p) { return p.differences(before, 220, 400, 500, 480) > 20; }, 5s))
      << "keypad 6 did not turn the cannon";

  // The close button (here SIGTERM, which SDL turns into the same quit event).
  const auto closed = SteadyClock::now();
  kill(game_, SIGTERM);
  EXPECT_EQ(waitExit(game_, 5000ms), 0);
  EXPECT_LT(SteadyClock::now() - closed, 2s);
  game_ = -1;
}

}  // namespace
