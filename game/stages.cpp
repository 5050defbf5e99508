// The six stages: their layouts and colour counts, the stage-clear test after
// every shot with the time bonus and the playfield reset, the game over with
// its continue choice, and the hand-over to the victory after the sixth.
#include "game/stages.h"

#include <string>

#include "game/game_state.h"
#include "game/grid_rules.h"
#include "game/steps.h"
#include "screens/play_screen.h"
#include "screens/victory.h"
#include "services/rounding.h"

namespace vortaki {

namespace {

constexpr float kVictoryLevel = 7;


// One cell of a random row or column: a fresh colour from the generator.
void FillDrawn(int col, int row) {
  Step(); PickColour();
  Step(); grid.cell(col, row) = gs.curColour;
}

// One cell written by a loop of a fixed layout: the colour draw still runs
// and only advances the generator.
void FillLooped(int col, int row, float colour) {
  Step(); PickColour();
  Step(); grid.cell(col, row) = colour;
}

void FillFixed(int col, int row, float colour) {
  Step(); grid.cell(col, row) = colour;
}

void FillStage1() {
  Step(); gs.colourCount = 1;
  for (int col = 1; col <= 7; ++col) FillDrawn(col, 1);
}

void FillStage2() {
  Step(); gs.colourCount = 2;
  for (int row = 1; row <= 2; ++row) {
    for (int col = 1; col <= 7; ++col) FillDrawn(col, row);
  }
}

void FillStage3() {
  Step(); gs.colourCount = 2;
  for (int row = 1; row <= 7; ++row) FillDrawn(2, row);
  for (int row = 1; row <= 7; ++row) FillDrawn(6, row);
}

void FillStage4() {
  Step(); gs.colourCount = 3;
  for (int col = 1; col <= 7; ++col) FillLooped(col, 2, 2);
  for (int row = 1; row <= 4; ++row) FillLooped(3, row, 3);
}

void FillStage5() {
  Step(); gs.colourCount = 4;
  for (int col = 1; col <= 2; ++col) FillLooped(col, 1, 3);
  for (int col = 6; col <= 7; ++col) FillLooped(col, 1, 4);
  FillFixed(4, 1, 5);
  FillFixed(4, 2, 2);
}

void FillStage6() {
  Step(); gs.colourCount = 4;
  for (int row = 1; row <= 4; ++row) FillLooped(1, row, 3);
  for (int row = 1; row <= 4; ++row) FillLooped(3, row, 3);
  FillFixed(2, 3, 3);
  FillFixed(5, 3, 4);
  FillFixed(5, 4, 4);
  FillFixed(4, 4, 4);
  FillFixed(6, 3, 5);
  FillFixed(6, 4, 5);
  FillFixed(7, 3, 5);
}

void FillStage(float level) {
  Step();
  if (level == 1) FillStage1();
  Step();
  if (level == 2) FillStage2();
  Step();
  if (level == 3) FillStage3();
  Step();
  if (level == 4) FillStage4();
  Step();
  if (level == 5) FillStage5();
  Step();
  if (level == 6) FillStage6();
}

// The cannon drawn in `colour`: circle first, then the line.
void DrawAim(int colour) {
  DrawCircle(gs.aimX, gs.aimY, 10, colour);
  NoteCannon(colour);  // with its muzzle, before the next step can show it
  DrawLine(360, 480, gs.aimX, gs.aimY, colour);
}

}  // namespace

Entry BuildStage() {
  Step();
  if (gs.level == kVictoryLevel) {
    Step(); ShowVictory();
    return Entry::RestartPoint;
  }
  Locate(9, 13);
  PrintNumber(gs.level);
  FillStage(gs.level);
  Step(); gs.builtLevel = gs.level;
  Step(); DrawLayout();
  DrawAim(0);
  Step(); gs.aimX = 360;
  Step(); gs.aimY = 440;
  DrawAim(15);
  return Entry::PlayLoopEntry;
}

// Fewer than three aliens left in the playfield's columns passes the stage;
// an alien stuck beyond the right wall does not count.
void CheckStageClear() {
  Step(); int aliens = 0;
  for (int row = 0; row <= 9; ++row) {
    for (int col = 1; col <= 7; ++col) {
      Step();
      if (grid.cell(col, row) > 1) {
        Step(); ++aliens;
      }
    }
  }
  Step();
  if (aliens < 3) {
    Step(); StagePassed();
    Step(); gs.level = f32(gs.level + 1.0);
  }
}

void StagePassed() {
  Step();
  if (gs.musicOn == 1) PlayMusic("MfT250L4O5FL8EDEL4EL8DCDEL32AL2G");
  PrintAt(15, 40, "WELL DONE!");
  Locate(17, 36);
  PrintNumber(gs.level, false);
  PrintText(". STAGE PASSED!");
  Sleep(1);
  // The bound is the time left when the shot was fired, taken once.
  Step(); const float bonusSeconds = gs.timeLeft;
  for (float k = 1; k <= bonusSeconds; k = f32(k + 1.0)) {
    Step();
    Locate(19, 31);
    PrintText("TIME BONUS 10  X ", false);
    PrintNumber(k, false);
    PrintText(" =  ", false);
    PrintNumber(f32(10.0 * k));
    Tone(40, f32(0.1 * gs.fxOn));
    Tone(100, f32(0.2 * gs.fxOn));
  }
  Step(); gs.score = f32(gs.score + 10.0 * gs.timeLeft);
  Tone(340, f32(0.1 * gs.fxOn));
  Tone(800, f32(0.2 * gs.fxOn));
  Tone(400, f32(0.1 * gs.fxOn));
  Tone(900, f32(0.2 * gs.fxOn));
  Sleep(2);
  Locate(8, 12);
  PrintNumber(gs.score);
  FillBox(kWallLeft, kPlayfieldTop, kWallRight, 480, 0);
  DrawLine(kWallLeft, kDangerLineY, kWallRight, kDangerLineY, 15);
  DrawAim(AsColour(gs.curColour));
  for (int row = 1; row <= 9; ++row) {
    for (int col = 1; col <= 7; ++col) {
      Step(); grid.cell(col, row) = CellEmpty;
    }
  }
  Step(); RefreshTopRow();
}

void GameOver() {
  // Fails with code 5 when the shot point still lies off the screen: then
  // nothing of the game over happens.
  Step(); DrawAlien();
  // A half-tone of black over the playfield, row by row from the top.
  for (int y = kPlayfieldTop; y <= 479; ++y) {
    Step();
    for (int x = kWallLeft; x <= kWallRight; x += 2) {
      Step();
      SetPixel(static_cast<float>(x), static_cast<float>(y), 0);
    }
  }
  PrintAt(15, 40, "You are dead!!!!");
  Step();
  if (gs.musicOn == 1) PlayMusic("MnT250L4O2GG+FF+L2EP1A+L1G");
  PrintAt(18, 35, "Push (1) to CONTINUE.");
  PrintAt(19, 35, "IF not any other KEY");
  std::string key;
  do {
    Step(); key = PollKey();
    Step();
  } while (key.empty());
  Step();
  if (key == "1") {
    Step(); gs.continueFlag = 1;
  } else {
    Step(); gs.level = 1;
    Step(); gs.continueFlag = 0;
  }
  Step(); gs.score = 0;
  Step(); gs.gameOver = 1;
  Step(); gs.shotDone = 1;
}

}  // namespace vortaki
