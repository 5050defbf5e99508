// Aiming the cannon along its inverted-V path, and the flight of a fired
// alien: straight steps, wall bounces, and the cell test that hands a slot
// hit to the landing rules.
#include "game/shot.h"

#include <cmath>

#include "game/game_state.h"
#include "game/grid_rules.h"
#include "game/stages.h"
#include "game/steps.h"
#include "screens/play_screen.h"
#include "services/game_error.h"
#include "services/rounding.h"

namespace vortaki {

namespace {

// The cannon's base point, one row below the last screen row.
constexpr float kBaseX = 360;
constexpr float kBaseY = 480;

void EraseCannon() {
  DrawLine(kBaseX, kBaseY, gs.aimX, gs.aimY, 0);
  DrawCircle(gs.aimX, gs.aimY, 10, 0);
  NoteCannon(0);
}

void DrawCannon() {
  DrawLine(kBaseX, kBaseY, gs.aimX, gs.aimY, AsColour(gs.curColour));
  DrawCircle(gs.aimX, gs.aimY, 10, AsColour(gs.curColour));
  NoteCannon(AsColour(gs.curColour));
}

// The wall bounce: the direction turns and a low tone sounds.
void Bounce() {
  Step(); gs.shotDir = -gs.shotDir;
  Tone(50, f32(0.1 * gs.fxOn));
}

}  // namespace

// Moving away from the apex goes down an arm, moving toward it goes up; the
// step's sign carries which. The arm's end (390, 470) is never kept.
void AimRight() {
  Step(); const float s = std::fabs(gs.aimStep);
  Step(); gs.aimStep = s;
  EraseCannon();
  Step(); gs.aimX = f32(static_cast<double>(gs.aimX) + s);
  Step();
  if (gs.aimX <= 360) {
    Step(); gs.aimStep = -s;
  }
  Step(); gs.aimY = f32(static_cast<double>(gs.aimY) + gs.aimStep);
  Step();
  if (gs.aimY == 470 && gs.aimX == 390) {
    Step(); gs.aimX = 387;
    Step(); gs.aimY = 467;
  }
  DrawCannon();
}

void AimLeft() {
  Step(); const float s = std::fabs(gs.aimStep);
  Step(); gs.aimStep = s;
  EraseCannon();
  Step(); gs.aimX = f32(static_cast<double>(gs.aimX) - s);
  Step();
  if (gs.aimX >= 360) {
    Step(); gs.aimStep = -s;
  }
  Step(); gs.aimY = f32(static_cast<double>(gs.aimY) + gs.aimStep);
  Step();
  if (gs.aimY == 470 && gs.aimX == 330) {
    Step(); gs.aimX = 333;
    Step(); gs.aimY = 467;
  }
  DrawCannon();
}

// Flies one alien until it lands or dies. An alien that rises off the top
// fails in its first draw there (code 5) and nothing after it runs.
void FireShot() {
  TrapsOff();
  Step(); gs.shotDir = 1;
  Step(); gs.shotX = gs.aimX;
  Step(); gs.shotY = gs.aimY;
  Step(); gs.shotDone = 0;
  do {
    Step();
    Step(); DrawAlien();
    Step(); DrawAlien();  // the second Xor put takes the alien away again
    Step(); CheckHit();
    Step(); AdvanceShot();  // also in the pass in which the shot ended
    Step();
  } while (gs.shotDone != 1);
  Step(); CheckStageClear();
  TrapsOn();
}

// One step of the cannon vector divided by SPEED; the horizontal part turns
// with shotDir. The point is not pulled back inside the walls.
void AdvanceShot() {
  Step();
  if (gs.speedDiv == 0) throw GameError(kDivisionByZero);
  gs.shotX = f32(gs.shotX - ((360.0 - gs.aimX) * gs.shotDir) / gs.speedDiv);
  Step(); gs.shotY = f32((gs.aimY - 480.0) / gs.speedDiv + gs.shotY);
  Step();
  if (gs.shotX < kWallLeft + kHalfCell) Bounce();
  Step();
  if (gs.shotX > kWallRight - kHalfCell) Bounce();
}

// Maps the shot point to its cell: no column below 1, no row below the
// death row, and no upper column limit (column 8 lies beyond the right wall).
void CheckHit() {
  Step(); gs.hitCol = f32(std::floor((gs.shotX - static_cast<double>(kGridLeft)) / kCellSize));
  Step(); gs.hitRow = f32(std::floor((gs.shotY - static_cast<double>(kHalfCell)) / kCellSize));
  Step();
  if (gs.hitCol <= 0) {
    Step(); gs.hitCol = 1;
  }
  Step();
  if (gs.hitRow >= kDangerRow) {
    Step(); gs.hitRow = kDangerRow;
  }
  Step();
  if (grid.cell(gs.hitCol, gs.hitRow) == CellSlot) {
    Step(); LandShot();
  }
}

}  // namespace vortaki
