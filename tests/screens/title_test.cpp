// The palette pulse, and the title screen: its tiled background, the logo at
// rest, the menu in the thin face, the credits of the first run only, the
// palette it leaves and the tones that stop background music with FX off.
#include "screens/title.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "screens/word_mark.h"
#include "tests/screens/screen_text.h"
#include "tests/support/headless_machine.h"

namespace vortaki {
namespace {

using testing::Face;
using testing::HeadlessMachine;
using testing::TextMismatch;

class Title : public ::testing::Test {
 protected:
  void SetUp() override {
    screen().setMode(ScreenMode::Graphics640x480);
    testing::SetStartUpDefaults();
    gs.introShown = 1;
  }
  Screen& screen() { return hm.machine.screen; }
  int Red(int attribute) { return screen().paletteEntry(attribute).r; }

  HeadlessMachine hm;
};

TEST_F(Title, PulseRunsThroughItsRedLevelsOneFrameApart) {
  struct Case {
    float start;
    std::vector<int> levels;
  };
  const Case cases[] = {
      {4, {30, 32, 34, 36, 38, 40, 42, 44, 46, 49, 51, 53, 55, 28, 30}},
      {0, {2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 23, 25, 27, 29, 31, 33, 35, 37, 39, 42, 44, 46, 48, 50, 52, 54, 28, 30}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "from phase " << c.start);
    float phase = c.start;
    for (std::size_t i = 0; i < c.levels.size(); ++i) {
      SCOPED_TRACE(::testing::Message() << "step " << i);
      const Nanos before = hm.host.now();
      PulseStep(phase, 5);
      EXPECT_EQ(Red(5), c.levels[i]);
      EXPECT_EQ(screen().paletteEntry(5).g, 0);
      EXPECT_EQ(screen().paletteEntry(5).b, 0);
      EXPECT_GE(hm.host.now(), nextFrameAfter(before)) << "waits for the next frame tick";
      EXPECT_LT(hm.host.now(), nextFrameAfter(before) + frameToNanos(1) / 2);
    }
  }
}

TEST_F(Title, WordMarkStaysInItsBoxAboveTheBar) {
  DrawWordMark();
  int letterPixels = 0;
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      const int a = screen().pixel(x, y);
      const bool letters = x >= 62 && x <= 256 && y >= 17 && y <= 47;
      const bool bar = x >= 60 && x <= 261 && y >= 48 && y <= 53;
      if (!letters && !bar) {
        ASSERT_EQ(a, 0) << x << "," << y << ": a fill or a segment ran out";
      }
      if (letters) {
        ASSERT_TRUE(a == 0 || a == 9 || a == 3) << x << "," << y;
        if (a != 0) ++letterPixels;
      }
    }
  }
  EXPECT_GT(letterPixels, 7 * 200) << "every letter is filled";
  EXPECT_EQ(screen().pixel(237, 49), 3) << "solid bar";
  EXPECT_EQ(screen().pixel(100, 48), 1);
  EXPECT_EQ(screen().pixel(100, 50), 11);
}

TEST_F(Title, FinishedPicture) {
  ShowTitle();
  const Screen& s = screen();

  // Background: 20 x 20 tiles from x = 1, y = 0; column 0, x 621.., y 460.. black.
  for (int y = 0; y < 460; ++y) {
    for (int x = 1; x <= 620; ++x) {
      if (x >= 200 && x <= 440 && y >= 40 && y <= 440) continue;  // the centre panel
      ASSERT_EQ(s.pixel(x, y), s.pixel(1 + (x - 1) % 20, y % 20)) << x << "," << y;
    }
  }
  EXPECT_EQ(s.pixel(1, 0), 2) << "tile frame";
  EXPECT_EQ(s.pixel(8, 9), 7) << "tile ring, captured from (1,1)";
  for (int y = 0; y < 480; ++y) ASSERT_EQ(s.pixel(0, y), 0);
  for (int y = 0; y < 480; ++y)
    for (int x = 621; x < 640; ++x) ASSERT_EQ(s.pixel(x, y), 0);
  for (int y = 460; y < 480; ++y)
    for (int x = 0; x < 640; ++x) ASSERT_EQ(s.pixel(x, y), 0);

  // The logo at rest is the word-mark moved from (54,13) to (210,62); the
  // reference machine takes over the game's services from here on.
  std::vector<std::uint8_t> logo;
  for (int y = 62; y < 62 + 47; ++y)
    for (int x = 210; x < 210 + 228; ++x) logo.push_back(s.pixel(x, y));
  HeadlessMachine reference;
  reference.machine.screen.setMode(ScreenMode::Graphics640x480);
  DrawWordMark();
  std::size_t i = 0;
  for (int y = 13; y < 13 + 47; ++y)
    for (int x = 54; x < 54 + 228; ++x, ++i) ASSERT_EQ(logo[i], reference.machine.screen.pixel(x, y)) << x << "," << y;
}

TEST_F(Title, MenuInTheThinFaceCreditsInTheFull) {
  ShowTitle();
  const Screen& s = screen();
  const testing::PrintedLine lines[] = {
      {10, 33, "1)- PLAY.", 15, Face::ThinWhereCut},     {12, 33, "2)- INTRUCTIONS.", 15, Face::ThinWhereCut},
      {14, 33, "3)- OPTIONS.", 15, Face::ThinWhereCut},  {16, 33, "4)- QUIT.", 15, Face::ThinWhereCut},
      {26, 37, "Programatzailea:", 14, Face::Full},       {27, 39, "ZEP TALDOR (1997)", 15, Face::Full},
  };
  for (const testing::PrintedLine& l : lines) EXPECT_EQ(TextMismatch(s, l.row, l.column, l.text, l.colour, l.face), "");
  // A one-pixel-wide vertical run (the stem of "1") vanishes in the thin face.
  EXPECT_NE(TextMismatch(s, 10, 33, "1)- PLAY.", 15, Face::Full), "");

  EXPECT_EQ(s.cursor().row, 28);
  EXPECT_EQ(s.cursor().column, 1);
  EXPECT_EQ(s.cursor().colour, 15);
  EXPECT_EQ(gs.introShown, 1);
}

TEST_F(Title, LeavesTheDefaultPaletteButAttributeFiveAtRed46) {
  ShowTitle();
  for (int a = 0; a < 16; ++a) {
    if (a == 5) continue;
    EXPECT_EQ(screen().paletteEntry(a), Screen::defaultColour(a)) << a;
  }
  EXPECT_EQ(screen().paletteEntry(5), (Rgb6{46, 0, 0}));
}

// Samples the screen every millisecond of emulated time while `watcher` lives.
void WatchEveryMillisecond(HeadlessMachine& hm, std::function<void()>& watcher, std::function<void()> look) {
  watcher = [&hm, &watcher, look] {
    look();
    hm.host.scheduleSnapshot(hm.host.now() + 1'000'000, watcher);
  };
  hm.host.scheduleSnapshot(hm.host.now(), watcher);
}

TEST_F(Title, FirstTitleShowsTheCreditsBeforeTheSlideLaterOnesDoNot) {
  // What row 17 shows at each step, in order of appearance, and whether
  // attribute 5 had started pulsing by then.
  std::vector<std::string> seen;
  bool pulsedDuringCredits = false;
  std::function<void()> watcher;
  WatchEveryMillisecond(hm, watcher, [&] {
    const Screen& s = screen();
    std::string now;
    if (TextMismatch(s, 17, 35, "ZEP TALDOR-k", 15) == "") now = "ZEP";
    if (TextMismatch(s, 17, 35, "AURKEZTURIK", 15) == "") now = "AURKEZTURIK";
    if (!now.empty() && s.paletteEntry(5) != Screen::defaultColour(5)) pulsedDuringCredits = true;
    if (!now.empty() && (seen.empty() || seen.back() != now)) seen.push_back(now);
  });

  gs.introShown = 0;
  const Nanos start = hm.host.now();
  ShowTitle();
  const double firstSeconds = static_cast<double>(hm.host.now() - start) / 1e9;
  EXPECT_EQ(seen, (std::vector<std::string>{"ZEP", "AURKEZTURIK"}));
  EXPECT_FALSE(pulsedDuringCredits);
  EXPECT_TRUE(testing::RowBlank(screen(), 17) || TextMismatch(screen(), 17, 35, "           ", 15) == "");
  EXPECT_EQ(gs.introShown, 1);

  seen.clear();
  const Nanos again = hm.host.now();
  ShowTitle();
  const double laterSeconds = static_cast<double>(hm.host.now() - again) / 1e9;
  EXPECT_TRUE(seen.empty());
  // Two plays of the intro tune (2.88 s each) and the count to 100,000.
  EXPECT_GT(firstSeconds - laterSeconds, 2 * 2.88 + 0.8);
  EXPECT_LT(firstSeconds - laterSeconds, 2 * 2.88 + 1.3);
  EXPECT_GT(laterSeconds, 107.0 / 60) << "one slide position per frame";
}

TEST_F(Title, TonesWithFxOffStopBackgroundMusic) {
  for (float fx : {1.0f, 0.0f}) {
    SCOPED_TRACE(::testing::Message() << "FX " << (fx == 1 ? "yes" : "no"));
    // A tune queued in background mode, long enough to outlast the slide.
    hm.machine.speaker.playMusic("MbT120L1O2CDEFGABCDEFG");
    ASSERT_EQ(hm.machine.speaker.musicState().musicMode, MusicMode::Background);
    gs.fxOn = fx;
    ShowTitle();
    if (fx == 1) {
      EXPECT_TRUE(hm.machine.speaker.playing()) << "the tones queue behind the tune";
      EXPECT_GT(hm.machine.speaker.queuedEntries(), 4);
      hm.machine.speaker.tone(0, 0);
    } else {
      EXPECT_FALSE(hm.machine.speaker.playing()) << "a tone of duration 0 silences the speaker";
      EXPECT_EQ(hm.machine.speaker.queuedEntries(), 0);
    }
  }
}

TEST(TitleInTheProgram, MenuRoundTripThroughInstructionsAndOptionsToTheFarewell) {
  HeadlessMachine hm;
  hm.key(10, testing::Char('2'));
  hm.key(12, testing::Char('z'));  // ends the instructions
  hm.key(15, testing::Char('3'));
  hm.key(16, testing::Char('1'));  // FX off
  hm.key(17, testing::Char('5'));
  hm.key(20, testing::Char('4'));
  EXPECT_TRUE(hm.run(30));
  EXPECT_EQ(gs.fxOn, 0);
  EXPECT_EQ(hm.machine.screen.mode(), ScreenMode::Text80x25);
}

}  // namespace
}  // namespace vortaki
