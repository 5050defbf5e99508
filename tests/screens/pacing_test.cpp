// How long the title's moments last on the emulated machine: the picture
// built behind the blacked-out palette, the logo slide, the pause in the
// first title's credits, the play screen, the instructions page scrolling
// in; and the victory's aliens, which must keep step with their tones.
// Emulated time only.
#include <gtest/gtest.h>

#include <cstdio>
#include <algorithm>
#include <functional>
#include <vector>

#include "screens/instructions.h"
#include "screens/play_screen.h"
#include "screens/title.h"
#include "screens/victory.h"
#include "tests/support/headless_machine.h"

namespace vortaki {
namespace {

using testing::HeadlessMachine;

class ScreenPacing : public ::testing::Test {
 protected:
  void SetUp() override {
    hm.machine.screen.setMode(ScreenMode::Graphics640x480);
    testing::SetStartUpDefaults();
  }
  double secondsSince(Nanos start) const { return static_cast<double>(hm.host.now() - start) / 1e9; }

  // Looks at the palette every millisecond of emulated time while `f` runs.
  void watchPalette(const std::function<void(Nanos)>& look, const std::function<void()>& f) {
    const Nanos start = hm.host.now();
    for (Nanos t = start; t < start + testing::seconds(12); t += 1'000'000)
      hm.host.scheduleSnapshot(t, [this, look] { look(hm.host.now()); });
    f();
  }
  bool revealed() const { return hm.machine.screen.paletteEntry(2) == Screen::defaultColour(2); }

  HeadlessMachine hm;
};

TEST_F(ScreenPacing, TheTitleShowsAtOnceAndItsLogoSlidesOnePositionEachFrame) {
  gs.introShown = 1;
  const Nanos start = hm.host.now();
  Nanos blackedOut = 0, shown = 0, slideStart = 0;
  const Rgb6 magenta = Screen::defaultColour(5);
  watchPalette(
      [&](Nanos t) {
        if (blackedOut == 0 && !revealed()) blackedOut = t;
        if (blackedOut != 0 && shown == 0 && revealed()) shown = t;
        if (shown != 0 && slideStart == 0 && hm.machine.screen.paletteEntry(5) != magenta) slideStart = t;
      },
      [] { ShowTitle(); });
  // The slide ends where the first of the title's four tones begins.
  Nanos slideEnd = 0;
  for (const auto& change : hm.host.soundLog()) {
    if (change.freqHz == 120) {
      slideEnd = baseTickToNanos(change.tick);
      break;
    }
  }
  ASSERT_NE(shown, 0);
  ASSERT_NE(slideEnd, 0);
  const double pictureSeconds = static_cast<double>(shown - start) / 1e9;
  const double slideSeconds = static_cast<double>(slideEnd - slideStart) / 1e9 + 1.0 / 60;  // the first frame's wait
  std::printf("[pacing] title picture shown after         %.3f s\n", pictureSeconds);
  std::printf("[pacing] logo slide (107 positions)        %.3f s\n", slideSeconds);
  EXPECT_LE(pictureSeconds, 0.6);
  EXPECT_GE(slideSeconds, 1.7);
  EXPECT_LE(slideSeconds, 1.9);
}

TEST_F(ScreenPacing, TheFirstTitlesCreditsPauseForAboutASecond) {
  gs.introShown = 0;
  ShowTitle();
  // The pause lies between the end of the first intro tune and the start of the second.
  const auto& log = hm.host.soundLog();
  std::uint64_t firstEnd = 0, secondStart = 0;
  for (std::size_t i = 1; i < log.size(); ++i) {
    const std::uint64_t gap = log[i].tick - log[i - 1].tick;
    if (log[i - 1].freqHz == 0 && log[i].freqHz != 0 && gap > 200) {  // more than a third of a second silent
      firstEnd = log[i - 1].tick;
      secondStart = log[i].tick;
      break;
    }
  }
  ASSERT_NE(secondStart, 0u);
  const double pause = static_cast<double>(baseTickToNanos(secondStart) - baseTickToNanos(firstEnd)) / 1e9;
  std::printf("[pacing] credits pause                     %.3f s\n", pause);
  EXPECT_GE(pause, 0.8);
  EXPECT_LE(pause, 1.2);
}

TEST_F(ScreenPacing, ThePlayScreenShowsWithinAFractionOfASecond) {
  // The picture is revealed by the last step but one.
  const Nanos start = hm.host.now();
  DrawPlayScreen();
  const double seconds = secondsSince(start);
  std::printf("[pacing] play screen shown after           %.3f s\n", seconds);
  EXPECT_LE(seconds, 0.6);
}

TEST_F(ScreenPacing, TheInstructionsPageScrollsInLineByLineWithinAFractionOfASecond) {
  // Over a grey picture, with the cursor where the title leaves it. No line
  // reaches column 80, so its last pixel column shows how many rows have
  // scrolled in: 29 once the page is complete.
  hm.machine.screen.fillBox(0, 0, 639, 479, 7);
  hm.machine.text.locate(28, 1);
  auto rowsScrolledIn = [this] {
    int n = 0;
    for (int row = 1; row <= 29; ++row) n += hm.machine.screen.pixel(639, 16 * row - 8) == 0;
    return n;
  };
  std::vector<int> frames;  // rows scrolled in, at each 1/60 s frame
  const Nanos start = hm.host.now();
  for (int f = 1; f <= 90; ++f)
    hm.host.scheduleSnapshot(start + f * kNanosPerSecond / kFramesPerSecond, [&] { frames.push_back(rowsScrolledIn()); });
  hm.key(2, testing::Char('q'));
  ShowInstructions();

  const auto complete = std::find(frames.begin(), frames.end(), 29);
  ASSERT_NE(complete, frames.end());
  int frameCount = static_cast<int>(complete - frames.begin()) + 1, mostInOneFrame = frames[0];
  for (auto f = frames.begin() + 1; f <= complete; ++f) mostInOneFrame = std::max(mostInOneFrame, *f - *(f - 1));
  std::printf("[pacing] instructions page complete        frame %d (%.3f s), at most %d rows a frame\n", frameCount,
              static_cast<double>(frameCount) / kFramesPerSecond, mostInOneFrame);
  EXPECT_LE(frameCount, 54) << "within 0.9 s";
  EXPECT_GE(frameCount, 10) << "line by line, not at once";
  // The first frame brings the four blank lines that open the page and its
  // heading; from then on a line or three a frame, blank ones included.
  EXPECT_LE(mostInOneFrame, 5) << "never more than a few lines a frame";
}

TEST_F(ScreenPacing, TheVictorysAliensKeepStepWithTheTuneThenChirpBackToBack) {
  for (int n = 1; n <= 15; ++n) gs.alienSprites[n] = hm.machine.screen.createImageStore(988);
  BuildAlienSprites();
  DrawPlayScreen();
  gs.level = 7;
  gs.shotX = -1;
  // Each alien sets shotX to its own x just before it is drawn: count them
  // every half millisecond, beside the number of sounds begun by then.
  struct Moment {
    int aliensDrawn;
    std::size_t soundsBegun;
  };
  std::vector<Moment> moments;
  int drawn = 0;
  float lastX = -1;
  const Nanos start = hm.host.now();
  for (Nanos t = start; t < start + testing::seconds(12); t += 500'000) {
    hm.host.scheduleSnapshot(t, [&] {
      if (gs.shotX != lastX) ++drawn, lastX = gs.shotX;
      moments.push_back({drawn, hm.host.soundLog().size()});
    }, false);
  }
  hm.key(60, testing::Char('x'));
  hm.host.stopAt(testing::seconds(100));
  ShowVictory();
  ASSERT_EQ(drawn, 50);

  // The chirp: 100, 200 .. 5000 Hz, after the second play of the tune.
  const auto& log = hm.host.soundLog();
  std::vector<std::size_t> chirp;
  for (std::size_t i = 0; i < log.size() && chirp.size() < 50; ++i)
    if (log[i].freqHz == 100 * static_cast<int>(chirp.size() + 1)) chirp.push_back(i);
  ASSERT_EQ(chirp.size(), 50u);
  ASSERT_EQ(log[chirp[0] - 1].freqHz, 0) << "the tune ends on its last note's silent tail";

  // While the second play sounds, its entries and the aliens' tones fill the
  // queue (38 waiting behind the one that plays), so each entry that begins
  // lets exactly one more alien rise: two more than the entries begun.
  const std::size_t secondPlay = chirp[0] - 36;
  int mostBehind = 0, mostAhead = 0;
  for (const Moment& m : moments) {
    if (m.soundsBegun <= secondPlay || m.soundsBegun > chirp[0]) continue;
    const int due = static_cast<int>(m.soundsBegun - secondPlay) + 2;
    mostBehind = std::max(mostBehind, due - m.aliensDrawn);
    mostAhead = std::max(mostAhead, m.aliensDrawn - due);
  }
  std::printf("[pacing] victory aliens behind the tune    at most %d\n", mostBehind);
  EXPECT_EQ(mostAhead, 0);
  EXPECT_LE(mostBehind, 1) << "an alien rises as soon as its tone finds room";

  // Then the fifty tones of 3 base ticks, back to back, and the finale
  // right behind them.
  auto ms = [&](std::size_t i) { return static_cast<double>(baseTickToNanos(log[i].tick)) / 1e6; };
  double largestGap = 0;
  for (std::size_t r = 1; r < 50; ++r) largestGap = std::max(largestGap, ms(chirp[r]) - ms(chirp[r - 1] + 1));
  const double length = ms(chirp[49] + 1) - ms(chirp[0]);
  std::printf("[pacing] victory chirp                     %.1f ms, largest gap %.2f ms\n", length, largestGap);
  EXPECT_LE(largestGap, 3.0);
  EXPECT_GE(length, 250.0);
  EXPECT_LE(length, 265.0);
  EXPECT_NE(log[chirp[49] + 1].freqHz, 0) << "the finale's first note follows the chirp";
}

}  // namespace
}  // namespace vortaki
