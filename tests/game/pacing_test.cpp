// How long the moments of play last on the emulated machine, against what a
// player should see: a shot's flight at three speeds, the "50" flicker, the
// game-over wipe and a fall with the sound effects off. Emulated time only:
// these figures are the same on every computer.
#include <cstdio>

#include "game/grid_rules.h"
#include "game/shot.h"
#include "game/stages.h"
#include "tests/game/play_fixture.h"

namespace vortaki {
namespace {

using testing::PlayFixture;

class Pacing : public PlayFixture {
 protected:
  double secondsSince(Nanos start) const { return static_cast<double>(m.host.now() - start) / 1e9; }
  static void report(const char* what, double seconds) { std::printf("[pacing] %-34s %.3f s\n", what, seconds); }

  // A shot straight up through an empty field, from the fire to the error
  // that abandons it above the screen. Returns its seconds and its passes.
  double flightOffTheTop(float speedDiv) {
    gs.speedDiv = speedDiv;
    const Nanos start = m.host.now();
    EXPECT_EQ(errorCodeOf([] { FireShot(); }), kIllegalFunctionCall);
    return secondsSince(start);
  }
};

TEST_F(Pacing, AShotStraightUpTakesAsLongAsAPlayerShouldSeeIt) {
  struct Case {
    float speedDiv;
    double lowest, highest;
  };
  for (const Case c : {Case{1, 0.0, 0.06}, Case{15, 0.45, 0.65}, Case{99, 3.0, 4.5}}) {
    const double seconds = flightOffTheTop(c.speedDiv);
    std::printf("[pacing] shot straight up at SPEED %-2.0f           %.3f s\n", static_cast<double>(c.speedDiv), seconds);
    EXPECT_GE(seconds, c.lowest) << "SPEED " << c.speedDiv;
    EXPECT_LE(seconds, c.highest) << "SPEED " << c.speedDiv;
  }
}

TEST_F(Pacing, TheFiftyOfOneClearedAlienFlickersForAFewTenthsOfASecond) {
  // An L of three at the top left, landed with the sound effects off so only
  // the drawing counts; each removed alien has its 150 flickers.
  gs.fxOn = 0;
  cell(1, 1) = 2;
  cell(2, 1) = 2;
  cell(1, 2) = CellSlot;
  gs.hitCol = 1;
  gs.hitRow = 2;
  gs.curColour = 2;
  const Nanos start = m.host.now();
  LandShot();
  const double perAlien = secondsSince(start) / 3;
  report("\"50\" of one cleared alien", perAlien);
  EXPECT_GE(perAlien, 0.2);
  EXPECT_LE(perAlien, 0.4);
}

TEST_F(Pacing, TheGameOverWipeSweepsDownInAboutASecond) {
  gs.musicOn = 0;
  gs.shotX = 360;
  gs.shotY = 440;
  m.machine.keyboard.press(testing::Char('2'));  // the prompt's answer, already waiting
  const Nanos start = m.host.now();
  GameOver();
  const double seconds = secondsSince(start);
  report("game-over wipe", seconds);
  EXPECT_GE(seconds, 0.6);
  EXPECT_LE(seconds, 1.2);
}

TEST_F(Pacing, AFallWithTheSoundOffMovesAboutOneFlightStepPerPixel) {
  gs.speedDiv = 15;
  const double flight = flightOffTheTop(15);
  const double passes = (440.0 - 39.5) / (40.0 / 15.0);  // rises 40/15 pixels a pass until off the top
  const double perStep = flight / passes;

  // One alien hanging from nothing in row 2 falls the 399 pixels to the bottom.
  gs.fxOn = 0;
  cell(4, 2) = 3;
  const Nanos start = m.host.now();
  DropLooseAliens();
  const double perPixel = secondsSince(start) / (439 - 81 + 1);
  std::printf("[pacing] fall per pixel, FX off             %.2f ms (flight step %.2f ms)\n", perPixel * 1e3,
              perStep * 1e3);
  EXPECT_GT(perPixel, perStep * 0.7);
  EXPECT_LT(perPixel, perStep * 1.3);
}

}  // namespace
}  // namespace vortaki
