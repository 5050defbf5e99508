// Aiming along the inverted-V path, the flight step with its wall bounces,
// the cell mapping, and whole shots: straight up through every row, off the
// top, and stuck beyond the right wall.
#include "game/shot.h"

#include <algorithm>
#include <string>

#include "services/rounding.h"
#include "tests/game/play_fixture.h"

namespace vortaki {
namespace {

using testing::PlayFixture;

class ShotTest : public PlayFixture {};

struct AimCase {
  float step, fromX, fromY;
  const char* presses;  // 'L' or 'R'
  float toX, toY;
};

TEST_F(ShotTest, AimFollowsThePathAndStopsAtItsEnds) {
  const AimCase cases[] = {
      {3, 360, 440, "R", 363, 443},
      {3, 360, 440, "L", 357, 443},
      {-3, 360, 440, "R", 363, 443},  // a negative step left by an earlier move
      {3, 357, 443, "RR", 363, 443},  // up to the apex, then down the other arm
      {3, 366, 446, "LLL", 357, 443},
      {3, 360, 440, "RRRRRRRRRRRR", 387, 467},
      {3, 387, 467, "R", 387, 467},
      {3, 333, 467, "L", 333, 467},
      {1, 389, 469, "R", 387, 467},
      {1, 331, 469, "L", 333, 467},
      {1, 387, 467, "RR", 389, 469},
      {1, 333, 467, "LL", 331, 469},
      {1, 389, 469, "L", 388, 468},
  };
  for (const AimCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.presses << " from " << c.fromX << "," << c.fromY << ", step " << c.step);
    gs.aimStep = c.step;
    gs.aimX = c.fromX;
    gs.aimY = c.fromY;
    for (const char* p = c.presses; *p != 0; ++p) (*p == 'L' ? AimLeft : AimRight)();
    EXPECT_EQ(gs.aimX, c.toX);
    EXPECT_EQ(gs.aimY, c.toY);
    EXPECT_EQ(gs.aimY, 440 + std::abs(gs.aimX - 360));
  }
}

TEST_F(ShotTest, AimRedrawsTheCannonInTheCurrentColour) {
  gs.curColour = 4;
  AimRight();
  EXPECT_EQ(pixel(363, 433), 4);  // top of the muzzle circle at (363, 443)
  gs.curColour = 6;
  AimLeft();
  EXPECT_EQ(pixel(360, 430), 6);  // back at the apex, in the new colour
  EXPECT_EQ(pixel(363, 433), 0);  // the old cannon erased
}

struct StepCase {
  float aimX, aimY, speedDiv, shotX, shotY, shotDir;
  float toX, toY, toDir;
};

TEST_F(ShotTest, FlightStepBouncesOnlyBeyondTheWalls) {
  const StepCase cases[] = {
      {340, 460, 1, 260, 300, 1, 240, 280, 1},    // exactly on the left wall: no bounce
      {340, 460, 1, 240, 300, 1, 220, 280, -1},   // beyond it: bounce
      {380, 460, 1, 460, 300, 1, 480, 280, 1},    // exactly on the right wall
      {380, 460, 1, 480, 300, 1, 500, 280, -1},
      {389, 469, 1, 476, 447, 1, 505, 436, -1},
      {340, 460, 1, 220, 300, -1, 240, 280, -1},  // the reversed direction comes back
      {360, 440, 15, 360, 440, 1, 360, 437.333344f, 1},
      {389, 469, 15, 389, 469, 1, 390.933319f, 468.266663f, 1},
  };
  for (const StepCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "aim " << c.aimX << "," << c.aimY << ", SPEED " << c.speedDiv << ", shot at "
                                      << c.shotX << "," << c.shotY << " going " << c.shotDir);
    gs.aimX = c.aimX;
    gs.aimY = c.aimY;
    gs.speedDiv = c.speedDiv;
    gs.shotX = c.shotX;
    gs.shotY = c.shotY;
    gs.shotDir = c.shotDir;
    AdvanceShot();
    EXPECT_FLOAT_EQ(gs.shotX, c.toX);
    EXPECT_EQ(gs.shotY, c.toY);
    EXPECT_EQ(gs.shotDir, c.toDir);
  }
}

// Over whole flights that meet nothing, only SPEED 1 with the aim 20, 24, 28
// or 29 pixels off the apex (either side) tests a point at x 500 or more,
// beyond the right wall.
TEST_F(ShotTest, OnlyAFewAimsAtSpeedOneReachBeyondTheRightWall) {
  gs.fxOn = 0;
  for (float speed : {1.0f, 2.0f}) {
    for (int x = 331; x <= 389; ++x) {
      gs.speedDiv = speed;
      gs.aimX = static_cast<float>(x);
      gs.aimY = static_cast<float>(440 + std::abs(x - 360));
      gs.shotDir = 1;
      gs.shotX = gs.aimX;
      gs.shotY = gs.aimY;
      float rightmost = 0;
      while (roundHalfEven(gs.shotY - 40.0) >= 0) {  // each point that is drawn and tested
        rightmost = std::max(rightmost, gs.shotX);
        AdvanceShot();
      }
      const int off = std::abs(x - 360);
      const bool expected = speed == 1 && (off == 20 || off == 24 || off == 28 || off == 29);
      EXPECT_EQ(rightmost >= 500, expected) << "aim x " << x << " speed " << speed << " reached " << rightmost;
    }
  }
}

TEST_F(ShotTest, ASpeedOfZeroIsADivisionByZero) {
  gs.speedDiv = 0;
  EXPECT_EQ(errorCodeOf([] { AdvanceShot(); }), 11);
}

TEST_F(ShotTest, CellMappingRaisesColumnsAndLowersRows) {
  struct {
    float x, y, col, row;
  } const cases[] = {
      {360, 440, 4, 10}, {360, 469, 4, 10}, {360, 400, 4, 9}, {360, 80, 4, 1},  {360, 40, 4, 0},
      {219, 300, 1, 7},  {211, 300, 1, 7},  {220, 60, 1, 1},  {500, 60, 8, 1},  {509, 99.9f, 8, 1},
      {499.9f, 100, 7, 2},
  };
  for (const auto& c : cases) {
    gs.shotX = c.x;
    gs.shotY = c.y;
    CheckHit();
    EXPECT_EQ(gs.hitCol, c.col) << c.x << "," << c.y;
    EXPECT_EQ(gs.hitRow, c.row) << c.x << "," << c.y;
  }
}

// Three aliens out of every test shot's way, so that no landing passes the stage.
void PlaceBallast() {
  grid.cell(1, 9) = 5;
  grid.cell(2, 9) = 5;
  grid.cell(1, 8) = 5;
}

TEST_F(ShotTest, StraightUpAtSpeedOneIsTestedOncePerRow) {
  gs.speedDiv = 1;
  for (int row = 1; row <= 9; ++row) {
    SCOPED_TRACE(::testing::Message() << "slot in row " << row);
    grid.clear();
    PlaceBallast();
    cell(4, row) = CellSlot;
    gs.aimX = 360;
    gs.aimY = 440;
    FireShot();
    EXPECT_EQ(cell(4, row), 2);
    EXPECT_EQ(gs.hitRow, row);
    EXPECT_EQ(gs.shotDone, 1);
  }
}

TEST_F(ShotTest, AShotThatMeetsNoSlotFliesOffTheTopAndLeavesNoTrace) {
  gs.speedDiv = 1;
  PlaceBallast();
  TrapsOn();
  const auto before = picture();
  EXPECT_EQ(errorCodeOf([] { FireShot(); }), kIllegalFunctionCall);
  EXPECT_EQ(gs.hitRow, 0);  // last tested at y 40
  EXPECT_EQ(gs.shotY, 0);   // its next image would start at y -40
  EXPECT_EQ(gs.shotDone, 0);
  EXPECT_TRUE(picture() == before);
  // FireShot switched the traps off and never back on: keypad 4 is an ordinary key.
  m.key(0, testing::Keypad4());
  EXPECT_EQ(PollKey(), std::string("\0K", 2));
}

TEST_F(ShotTest, AShotBouncesOffTheLeftWallAndSticksBeyondTheRightOne) {
  gs.speedDiv = 1;
  gs.aimX = 340;
  gs.aimY = 460;
  PlaceBallast();
  cell(7, 1) = 3;
  cell(8, 1) = CellSlot;
  FireShot();
  EXPECT_EQ(cell(8, 1), 2);
  EXPECT_EQ(gs.hitCol, 8);
  EXPECT_EQ(gs.hitRow, 1);
  // The ending pass still steps from the landed alien's point (520, 80), over the wall again.
  EXPECT_EQ(gs.shotX, 500);
  EXPECT_EQ(gs.shotY, 60);
  EXPECT_EQ(gs.shotDir, -1);
  EXPECT_EQ(gs.level, 1);  // the alien beyond the wall does not lower the count
}

}  // namespace
}  // namespace vortaki
