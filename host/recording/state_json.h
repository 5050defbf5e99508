// The program's state as one JSON object: the emulated time and clock, the
// screen's mode, palette and text cursor, every GameState field, the grid,
// the speaker's music state and the colour generator's state.
#pragma once

#include <string>
#include <string_view>

#include "seam/time_base.h"

namespace vortaki {
struct Machine;
}  // namespace vortaki

namespace vortaki::replay {

// Reads the global game state as it stands now, with the host's emulated
// time and whether the program ended.
std::string stateJson(Nanos now, bool ended, const Machine& machine);

// A 32-bit value as a JSON number that reads back as exactly that float:
// the shortest decimal form of the value widened to double.
std::string jsonNumber(float value);

// A JSON string literal; control characters and bytes above 0x7E as \u00XX.
std::string jsonString(std::string_view text);

}  // namespace vortaki::replay
