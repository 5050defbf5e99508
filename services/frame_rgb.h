// A frame as the player sees it, in 8-bit RGB: the graphics screen through
// its palette, the 80 x 25 text screen as light grey glyphs on black.
#pragma once

#include <cstdint>
#include <vector>

#include "host/frame.h"

namespace vortaki {

// A 6-bit DAC level shown on an 8-bit display: round(v x 255 / 63).
inline std::uint8_t dacLevelTo8Bit(int level) { return static_cast<std::uint8_t>((level * 255 + 31) / 63); }

// Fills rgb with width x height pixels, 3 bytes each, row-major: 640 x 480 in
// graphics mode, 640 x 400 in text mode (black before the first mode switch).
void frameToRgb(const Frame& f, std::vector<std::uint8_t>& rgb, int& width, int& height);

}  // namespace vortaki
