// The victory sequence (messages, the aliens carried up the screen by the
// scrolling, the chirp that FX does not silence, the last picture, the key
// that is left for the menu, the reset stage) and the farewell page.
#include "screens/victory.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

#include "screens/play_screen.h"
#include "screens/title.h"
#include "tests/screens/screen_text.h"
#include "tests/support/headless_machine.h"

namespace vortaki {
namespace {

using testing::HeadlessMachine;
using testing::TextMismatch;

class Victory : public ::testing::Test {
 protected:
  void SetUp() override {
    screen().setMode(ScreenMode::Graphics640x480);
    for (int n = 1; n <= 15; ++n) gs.alienSprites[n] = screen().createImageStore(988);
    testing::SetStartUpDefaults();
    gs.level = 7;
    gs.continueFlag = 1;
    gs.score = 12345;
    BuildAlienSprites();
    DrawPlayScreen();
    for (int y = 464; y < 480; ++y)
      for (int x = 0; x < 640; ++x) bottomRow.push_back(screen().pixel(x, y));
    hm.host.stopAt(testing::seconds(200));
  }
  Screen& screen() { return hm.machine.screen; }

  // Runs the sequence with a key pressed well after its final wait began.
  void RunWithKeyAt(double at, const KeyEvent& key) {
    hm.key(at, key);
    ShowVictory();
    ASSERT_GE(hm.host.now(), testing::seconds(at)) << "the final wait ends only on a key";
  }

  // True when pixel row y holds anything but attribute 0.
  bool PixelRowLit(int y) {
    for (int x = 0; x < kScreenWidth; ++x)
      if (screen().pixel(x, y) != 0) return true;
    return false;
  }

  HeadlessMachine hm;
  std::vector<std::uint8_t> bottomRow;
};

TEST_F(Victory, AliensRiseWithTheScrollAndTheLastPictureHoldsTwoLines) {
  // The moment the first closing line has ended and scrolled to row 28.
  bool seen = false;
  std::vector<std::pair<int, int>> litBands;  // first and last lit pixel row of each band above row 28
  std::function<void()> look;
  look = [&] {
    if (!seen && TextMismatch(screen(), 28, 1, "The earth is save!", 15) == "") {
      seen = true;
      for (int y = 0; y < 432; ++y) {
        if (!PixelRowLit(y)) continue;
        if (litBands.empty() || litBands.back().second != y - 1) litBands.push_back({y, y});
        litBands.back().second = y;
      }
    }
    if (!seen) hm.host.scheduleSnapshot(hm.host.now() + 1'000'000, look);
  };
  hm.host.scheduleSnapshot(0, look);
  RunWithKeyAt(100, testing::Char('x'));

  // 239 scrolls carried alien 50 up 80 pixels from y 400..440, each earlier
  // one 80 more, and the line end one row more: aliens 46..50 remain.
  ASSERT_TRUE(seen);
  EXPECT_EQ(litBands, (std::vector<std::pair<int, int>>{{0, 24}, {64, 104}, {144, 184}, {224, 264}, {304, 344}}));

  const Screen& s = screen();
  EXPECT_EQ(TextMismatch(s, 5, 1, "The earth is save!", 15), "");
  EXPECT_EQ(TextMismatch(s, 7, 1, "I'll give you thanks for playing this game!", 15), "");
  for (int row = 1; row <= 29; ++row) {
    if (row == 5 || row == 7) continue;
    EXPECT_TRUE(testing::RowBlank(s, row)) << row;
  }
  std::size_t i = 0;
  for (int y = 464; y < 480; ++y)
    for (int x = 0; x < 640; ++x, ++i) ASSERT_EQ(s.pixel(x, y), bottomRow[i]) << "row 30 never scrolls";
  EXPECT_EQ(s.cursor().row, 29);
  EXPECT_EQ(gs.level, 1);
  EXPECT_EQ(gs.continueFlag, 0);
  EXPECT_EQ(gs.colourCount, 4);
  EXPECT_EQ(gs.score, 12345);
  EXPECT_GE(gs.curColour, 2);
  EXPECT_LE(gs.curColour, 5);
  EXPECT_EQ(hm.machine.speaker.musicState().musicMode, MusicMode::Background);
}

TEST_F(Victory, ChirpAndTunesPlayWithFxAndMusicOff) {
  gs.fxOn = 0;
  gs.musicOn = 0;
  RunWithKeyAt(100, testing::Char('x'));
  // 100, 200, .. 5000 Hz in order among the sounds played.
  int next = 100;
  int notes = 0;
  for (const auto& change : hm.host.soundLog()) {
    if (change.freqHz == next && next <= 5000) next += 100;
    if (change.freqHz != 0 && change.freqHz % 100 != 0) ++notes;
  }
  EXPECT_EQ(next, 5100);
  EXPECT_GT(notes, 36) << "the victory tunes and the finale";
}

TEST_F(Victory, TheKeyThatEndsTheWaitReachesTheMenu) {
  RunWithKeyAt(100, testing::Char('4'));
  gs.introShown = 1;
  ShowTitle();
  EXPECT_EQ(PollKey(), "4");
}

TEST(Farewell, ThreeLinesOnTheTextScreenThenTheEnd) {
  HeadlessMachine hm;
  hm.machine.screen.setMode(ScreenMode::Graphics640x480);
  QuitGame();
  EXPECT_EQ(hm.machine.screen.mode(), ScreenMode::Text80x25);
  const char* cells = hm.machine.screen.textCells();
  auto row = [&](int r) { return std::string(cells + 80 * (r - 1), 80); };
  auto padded = [](std::string s) { return s.append(80 - s.size(), ' '); };
  auto blankish = [](std::string s) {
    for (char& c : s)
      if (c == 0) c = ' ';
    return s;
  };
  EXPECT_EQ(blankish(row(1)), padded("This game is free"));
  EXPECT_EQ(blankish(row(2)), padded("Send me a email an visit my web page "));
  EXPECT_EQ(blankish(row(3)), padded("EUSKAL HERRIAN eginiko jokutso bat.            VORTAKI Zep(1998)"));
  EXPECT_EQ(blankish(row(4)), padded(""));
  EXPECT_EQ(hm.machine.screen.cursor().row, 4);
  EXPECT_TRUE(hm.host.ended());
}

}  // namespace
}  // namespace vortaki
