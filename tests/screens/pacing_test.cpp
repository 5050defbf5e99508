// How long the title's moments last on the emulated machine: the picture
// built behind the blacked-out palette, the logo slide, the pause in the
// first title's credits, and the play screen. Emulated time only.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

#include "screens/play_screen.h"
#include "screens/title.h"
#include "tests/support/headless_machine.h"

namespace vortaki {
namespace {

using testing::HeadlessMachine;

class ScreenPacing : public ::testing::Test {
 protected:
  void SetUp() override {
    hm.machine.screen.setMode(ScreenMode::Graphics640x480);
    gs.fxOn = 1;
    gs.musicOn = 1;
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

}  // namespace
}  // namespace vortaki
