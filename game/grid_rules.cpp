// The rules of the grid: a fired alien sticking in its slot (or crossing the
// danger line), the L test over the four 2 x 2 blocks around it, the clearing
// of its colour from the 3 x 3 block with the "50" pop-ups, the single scan
// that lets unheld aliens fall off the screen for 75 points, and the slot
// marking that keeps the cells a shot can stick in up to date.
#include "game/grid_rules.h"

#include <array>

#include "game/game_state.h"
#include "game/stages.h"
#include "game/steps.h"
#include "screens/play_screen.h"
#include "services/rounding.h"

namespace vortaki {

namespace {


bool HoldsAlien(double col, double row) { return grid.cell(col, row) > 1; }

// The text position of a cell, for the "50" and "75" pop-ups.
int PopUpRow(double row) { return static_cast<int>(roundHalfEven(2.5 * row + 2)); }
int PopUpColumn(double col) { return static_cast<int>(roundHalfEven(5 * col + 25)); }

void ShowScore() {
  Locate(8, 12);
  PrintNumber(gs.score);
}

float EffectTicks(double base) { return f32(base * gs.fxOn); }

// The slot rule for an alien at (col, row): empty cells below, left (not
// into column 0) and right of it become slots. The right cell has no column
// test, so an alien in column 8 marks column 0 of the next row.
void MarkAround(double col, double row) {
  Step();
  if (grid.cell(col, row + 1) == CellEmpty) {
    Step();
    grid.cell(col, row + 1) = CellSlot;
  }
  Step();
  if (grid.cell(col - 1, row) == CellEmpty && col > 1) {
    Step();
    grid.cell(col - 1, row) = CellSlot;
  }
  Step();
  if (grid.cell(col + 1, row) == CellEmpty) {
    Step();
    grid.cell(col + 1, row) = CellSlot;
  }
}

// After a removal or a fall: the slots below, left and right of the emptied
// cell lose their reason and become empty.
void CleanUpSlotsAround(double col, double row) {
  Step();
  if (grid.cell(col, row + 1) == CellSlot) {
    Step();
    grid.cell(col, row + 1) = CellEmpty;
  }
  Step();
  if (grid.cell(col - 1, row) == CellSlot) {
    Step();
    grid.cell(col - 1, row) = CellEmpty;
  }
  Step();
  if (grid.cell(col + 1, row) == CellSlot) {
    Step();
    grid.cell(col + 1, row) = CellEmpty;
  }
}

void BlackOutCell(double col, double row) {
  FillBox(f32(kCellSize * col + kGridLeft), f32(kCellSize * row), f32(kCellSize * col + (kGridLeft + kCellSize)),
          f32(kCellSize * row + kCellSize), 0);
}

// Removes the alien at (col, row) as one of the matched colour.
void RemoveMatched(double col, double row) {
  Tone(400, EffectTicks(0.1));
  Tone(50, EffectTicks(0.3));
  Tone(150, EffectTicks(0.2));
  BlackOutCell(col, row);
  const int textRow = PopUpRow(row);
  const int textColumn = PopUpColumn(col);
  for (int flicker = 0; flicker < 150; ++flicker) {
    Step();
    PrintAt(textRow, textColumn, "50");
    PrintAt(textRow, textColumn, "50");
    PrintAt(textRow, textColumn, "  ");
  }
  Step();
  grid.cell(col, row) = CellEmpty;
  CleanUpSlotsAround(col, row);
  Step();
  RefreshTopRow();
  Step();
  MarkSlots();
  Step();
  gs.score = f32(static_cast<double>(gs.score) + 50);
  ShowScore();
}

// Lets the alien at (col, row) slide down off the bottom of the screen, one
// pixel a step, its tone rising with it.
void Fall(double col, double row) {
  BlackOutCell(col, row);
  const int textRow = PopUpRow(row);
  const int textColumn = PopUpColumn(col);
  PrintAt(textRow, textColumn, "75");
  Step();
  const float keptColour = gs.curColour;
  Step();
  gs.curColour = grid.cell(col, row);
  Step();
  gs.shotX = f32(kCellSize * col + (kGridLeft + kHalfCell));
  // shotY is the loop variable: the image's bottom row runs from one below
  // the cell's top to the last screen row, and is left one past it (480).
  Step();
  gs.shotY = f32(kCellSize * row + (kCellSize + 1));
  while (Step(), gs.shotY <= 479) {
    Step();
    DrawAlien();
    const double top = static_cast<double>(gs.shotY) - kCellSize;
    Tone(5 * top + 33, EffectTicks(0.1));
    Step();
    DrawAlien();
    gs.shotY = f32(static_cast<double>(gs.shotY) + 1);
  }
  Step();
  grid.cell(col, row) = CellEmpty;
  Step();
  gs.curColour = keptColour;
  CleanUpSlotsAround(col, row);
  Step();
  gs.score = f32(static_cast<double>(gs.score) + 75);
  ShowScore();
  PrintAt(textRow, textColumn, "  ");
}

// Counts how many of three cells hold exactly the fired colour.
int CountFiredColour(const std::array<std::array<double, 2>, 3>& cells) {
  int count = 0;
  for (const auto& [col, row] : cells) {
    Step();
    if (grid.cell(col, row) == gs.curColour) {
      Step();
      ++count;
    }
  }
  return count;
}

}  // namespace

void LandShot() {
  Step();
  if (gs.hitRow >= kDangerRow) {
    Step();
    GameOver();
    return;
  }
  const double col = gs.hitCol;
  const double row = gs.hitRow;
  Step();
  gs.shotX = f32(kCellSize * col + (kGridLeft + kHalfCell));
  Step();
  gs.shotY = f32(kCellSize * row + kCellSize);
  Step();
  grid.cell(col, row) = gs.curColour;
  MarkAround(col, row);
  Step();
  DrawAlien();
  Step();
  gs.shotDone = 1;
  Tone(300, EffectTicks(0.1));
  Step();
  CheckLShape();
}

void CheckLShape() {
  const double c = gs.hitCol;
  const double r = gs.hitRow;
  // Upper left, upper right, lower left, lower right: the three other cells
  // of each 2 x 2 block that holds the landed cell.
  const std::array<std::array<std::array<double, 2>, 3>, 4> blocks{{
      {{{c - 1, r}, {c, r - 1}, {c - 1, r - 1}}},
      {{{c + 1, r}, {c, r - 1}, {c + 1, r - 1}}},
      {{{c - 1, r}, {c, r + 1}, {c - 1, r + 1}}},
      {{{c + 1, r}, {c, r + 1}, {c + 1, r + 1}}},
  }};
  for (const auto& block : blocks) {
    Step();
    const int count = CountFiredColour(block);
    Step();
    if (count >= 2) {
      Step();
      ClearMatches();
      return;
    }
  }
}

void ClearMatches() {
  const double c = gs.hitCol;
  const double r = gs.hitRow;
  // The landed alien first, then its four sides, then its four corners.
  const std::array<std::array<double, 2>, 9> block{{
      {c, r},
      {c - 1, r},
      {c + 1, r},
      {c, r - 1},
      {c, r + 1},
      {c - 1, r - 1},
      {c - 1, r + 1},
      {c + 1, r - 1},
      {c + 1, r + 1},
  }};
  for (const auto& [col, row] : block) {
    Step();
    if (grid.cell(col, row) == gs.curColour) RemoveMatched(col, row);
  }
  Step();
  DropLooseAliens();
  Step();
  MarkSlots();
}

void DropLooseAliens() {
  // One pass, top to bottom and left to right, each cell judged on the grid
  // as the earlier falls of the same pass left it. The cell below gives no hold.
  for (int row = 2; row <= 9; ++row) {
    Step();
    for (int col = 1; col <= 7; ++col) {
      Step();
      Step();
      if (HoldsAlien(col, row) && !HoldsAlien(col, row - 1) && !HoldsAlien(col - 1, row) &&
          !HoldsAlien(col + 1, row)) {
        Fall(col, row);
      }
    }
  }
  Step();
  RefreshTopRow();
}

void MarkSlots() {
  for (int row = 1; row <= 9; ++row) {
    Step();
    for (int col = 1; col <= 7; ++col) {
      Step();
      Step();
      if (HoldsAlien(col, row)) MarkAround(col, row);
    }
  }
}

void RefreshTopRow() {
  for (int col = 1; col <= 8; ++col) {
    Step();
    Step();
    if (!HoldsAlien(col, 1)) {
      Step();
      grid.cell(col, 1) = CellSlot;
    }
  }
}

}  // namespace vortaki
