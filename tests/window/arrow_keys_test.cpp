// The arrow keys as a player without a keypad meets them: with no settings
// file and Num Lock on, Left and Right aim in play and type no digit
// anywhere, while the keypad keeps the game's own behaviour. Real X key
// events into the real window under Xvfb.
#include <gtest/gtest.h>

#include <X11/XKBlib.h>

#include <string>
#include <thread>

#include "tests/support/x_session.h"

namespace {

using namespace vortaki::testing;

// X keycodes of the server's default keymap.
constexpr int kKey1 = 10, kKey2 = 11, kKey3 = 12, kKey5 = 14, kNumLock = 77, kKeypad4 = 83, kLeft = 113,
              kRight = 114;

class ArrowsInXvfb : public XSession {
 protected:
  // Num Lock on in the X server before the game starts, as a desktop may leave it.
  void startWithNumLockOn() {
    runCommand(onDisplay("xdotool key " + std::to_string(kNumLock)));
    ASSERT_TRUE(numLockOn()) << "Num Lock did not go on";
    startWindow({VORTAKI_BINARY_DIR "/vortaki"}, {"SDL_AUDIODRIVER=dummy"});
  }

  // Num Lock is Mod2 in the server's default keymap.
  bool numLockOn() const {
    Display* x = XOpenDisplay(display_.c_str());
    if (x == nullptr) return false;
    XkbStateRec state{};
    const bool on = XkbGetState(x, XkbUseCoreKbd, &state) == Success && (state.locked_mods & Mod2Mask) != 0;
    XCloseDisplay(x);
    return on;
  }

  // The playfield once it stands still between two looks: the stage built,
  // the cannon's moves done.
  Picture settledPlayfield() const {
    Picture last = capture();
    for (const auto until = SteadyClock::now() + 10s; SteadyClock::now() < until;) {
      std::this_thread::sleep_for(300ms);
      Picture now = capture();
      if (now.width > 0 && last.width > 0 && now.differences(last, 220, 40, 500, 480) == 0) return now;
      last = std::move(now);
    }
    ADD_FAILURE() << "the playfield never stood still";
    return last;
  }

  // The logo in place and "1)- PLAY." printed.
  static bool menuShown(const Picture& p) { return p.lit(218, 66, 412, 96) > 1000 && p.lit(250, 140, 340, 160) > 50; }
  // The caption over a black left edge.
  static bool instructionsShown(const Picture& p) {
    return p.lit(240, 32, 336, 48) > 100 && p.lit(0, 40, 30, 170) < 20;
  }
  // The farewell page: text on black, the title's tiles gone.
  static bool farewellShown(const Picture& p) { return p.lit(0, 0, 640, 480) > 200 && p.lit(1, 120, 190, 440) < 100; }
};

// SENS's value (row 16, column 44) and FX's (row 10, column 44) on the options page.
int sensDifferences(const Picture& a, const Picture& b) { return a.differences(b, 344, 240, 424, 256); }
int fxDifferences(const Picture& a, const Picture& b) { return a.differences(b, 344, 144, 368, 160); }

TEST_F(ArrowsInXvfb, WithNoFileTheArrowsAimInPlayAndTypeNothingOnTheMenuTheOptionsOrTheInstructions) {
  ASSERT_NO_FATAL_FAILURE(startWithNumLockOn());
  ASSERT_TRUE(waitFor(menuShown, 40s)) << "no menu";

  // On the menu Left would be "4", QUIT: the options page opening after it
  // shows it was taken for nothing.
  key(kLeft, 2);
  key(kRight, 2);
  key(kKey3);
  // The page with its values printed: SENS's is the last.
  Picture options;
  const auto optionsShown = [](const Picture& p) {
    return !menuShown(p) && p.lit(280, 80, 344, 96) > 100 && p.lit(344, 240, 424, 256) > 20;
  };
  ASSERT_TRUE(waitFor(optionsShown, 10s, &options))
      << "the options page did not open";
  // On the options page Left would step SENS. FX's "1" behind the arrows
  // shows they were read.
  key(kLeft, 2);
  key(kRight);
  key(kKey1);
  Picture afterArrows;
  ASSERT_TRUE(waitFor([&](const Picture& p) { return fxDifferences(p, options) > 20; }, 10s, &afterArrows))
      << "\"1\" did not step FX";
  EXPECT_EQ(sensDifferences(afterArrows, options), 0) << "an arrow stepped SENS";
  key(kKey1);  // FX back on, for the play below
  key(kKey5);
  ASSERT_TRUE(waitFor(menuShown, 30s)) << "\"5\" did not go back to the menu";

  // Any key ends the instructions page, an arrow too.
  key(kKey2);
  // The page reads its key once its last line is in.
  ASSERT_TRUE(waitFor([](const Picture& p) { return instructionsShown(p) && p.lit(248, 430, 420, 448) > 50; }, 10s))
      << "no instructions page";
  key(kLeft);
  ASSERT_TRUE(waitFor(menuShown, 30s)) << "Left did not end the instructions page";

  key(kKey1);
  ASSERT_TRUE(waitFor([](const Picture& p) { return p.lit(220, 430, 500, 480) > 20 && p.lit(40, 80, 180, 200) > 50; },
                      20s))
      << "no play screen";
  const Picture before = settledPlayfield();
  key(kRight, 5);
  ASSERT_TRUE(waitFor([&](const Picture& p) { return p.differences(before, 220, 400, 500, 480) > 20; }, 10s))
      << "Right did not turn the cannon";
  const Picture right = settledPlayfield();
  key(kLeft, 10);
  EXPECT_TRUE(waitFor([&](const Picture& p) { return p.differences(right, 220, 400, 500, 480) > 20; }, 10s))
      << "Left did not turn the cannon";
}

TEST_F(ArrowsInXvfb, TheKeypadKeepsItsDigitWithNumLockOnSoItsFourQuitsFromTheMenu) {
  ASSERT_NO_FATAL_FAILURE(startWithNumLockOn());
  ASSERT_TRUE(waitFor(menuShown, 40s)) << "no menu";
  key(kKeypad4);
  EXPECT_TRUE(waitFor(farewellShown, 10s)) << "keypad 4 with Num Lock on did not quit";
}

}  // namespace
