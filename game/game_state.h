// The game's one body of shared state: the GameState record of global
// fields, the 9 x 12 Grid of cells, the alien and logo image stores, and the
// colour draw. Every numeric field and every cell is a 32-bit float.
#pragma once

#include <array>
#include <string>

#include "services/rounding.h"
#include "services/screen.h"

namespace vortaki {

struct Machine;

inline constexpr float CellEmpty = 0;
inline constexpr float CellSlot = 1;

inline constexpr int kGridColumns = 9;
inline constexpr int kGridRows = 12;

// The playfield's geometry, in pixels. Cell (col, row) spans x from
// kGridLeft + kCellSize * col and y from kCellSize * row, one cell each way,
// and an alien stands on its centre; columns 1..7 lie between the walls.
inline constexpr int kCellSize = 40;
inline constexpr int kHalfCell = kCellSize / 2;
inline constexpr int kGridLeft = 180;   // column 0's left edge, a cell left of the left wall
inline constexpr int kWallLeft = 220;
inline constexpr int kWallRight = 500;
inline constexpr int kPlayfieldTop = 40;
inline constexpr int kDangerRow = 10;     // an alien landing in this row ends the game
inline constexpr int kDangerLineY = 420;  // the line drawn across the playfield above it

struct GameState {
  float aimX = 0, aimY = 0, aimStep = 0, shotDir = 0, speedDiv = 0;
  float shotX = 0, shotY = 0, curColour = 0, colourCount = 0;
  float hitCol = 0, hitRow = 0, shotDone = 0, gameOver = 0;
  float score = 0, level = 0, introShown = 0, fxOn = 0, musicOn = 0;
  float timeLeft = 0, continueFlag = 0, pulse = 0, builtLevel = 0, stageStart = 0;
  std::string menuKey;

  // Stores 1..15 hold the alien faces of those colours; element 0 is unused.
  std::array<ImageStore, 16> alienSprites;
  ImageStore logoImage;
};

// 108 cells, cell (col, row) at element col + 9 x row: a column index of 9
// addresses column 0 of the next row.
class Grid {
 public:
  // Indices are rounded halves to even; an address outside the 108 cells is
  // the machine's "Subscript out of range" (GameError 9).
  float& cell(double col, double row);
  void clear() { cells_.fill(CellEmpty); }
  const std::array<float, kGridColumns * kGridRows>& cells() const { return cells_; }

 private:
  std::array<float, kGridColumns * kGridRows> cells_{};
};

// A colour field used as a palette attribute: rounded halves to even.
inline int AsColour(float value) { return static_cast<int>(roundHalfEven(value)); }

extern GameState gs;
extern Grid grid;

// Every field 0 or empty, every cell empty, the stores released: the state at program start.
void ResetGameState();

// Draws the next alien colour into curColour, from the clock-seeded generator.
void PickColour();

}  // namespace vortaki
