/*
 * Holds the shared game record and grid, checks cell addresses, and draws alien colours from a
 * generator reseeded at every draw.
 */
#include "game/game_state.h"

#include <cmath>

#include "game/steps.h"
#include "services/game_error.h"
#include "services/rounding.h"

namespace vortaki {

GameState gs;
Grid grid;

// Bindings nest: each puts back the one it displaced, so they must end in reverse order.
MachineBinding::MachineBinding(Machine& machine) : previous_(boundMachine) { boundMachine = &machine; }
MachineBinding::~MachineBinding() { boundMachine = previous_; }

float& Grid::cell(double col, double row) {
  // Far outside the grid (or not a number): no integer conversion is attempted.
  if (!(std::fabs(col) < 1e9 && std::fabs(row) < 1e9)) throw GameError(kSubscriptOutOfRange);
  const std::int64_t c = roundHalfEven(col);
  const std::int64_t r = roundHalfEven(row);
  const std::int64_t index = c + kGridColumns * r;
  // Only the index has an upper bound: (9, 11) gives 108 and throws, (9, 10) gives 99.
  if (c < 0 || r < 0 || index >= kGridColumns * kGridRows) throw GameError(kSubscriptOutOfRange);
  return cells_[static_cast<std::size_t>(index)];
}

void ResetGameState() {
  gs = GameState{};
  grid.clear();
}

void PickColour() {
  Step();
  M().random.reseed(Seconds());
  Step();
  const float u = NextRandom();
  Step();
  // Adding 2 skips CellEmpty and CellSlot: u 0.5 with 5 colours gives 4.
  gs.curColour = f32(std::floor(static_cast<double>(u) * gs.colourCount) + 2);
}

}  // namespace vortaki
