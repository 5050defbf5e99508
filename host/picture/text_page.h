// The 80 x 25 text screen as a picture: each cell's glyph drawn into
// 640 x 400 attributes, ink attribute 7 on attribute 0.
#pragma once

#include <array>
#include <cstdint>

#include "seam/frame.h"

namespace vortaki {

inline constexpr int kTextPageHeight = 400;  // 25 rows of 16-pixel cells
inline constexpr std::uint8_t kTextInk = 7;

void renderTextPage(const std::array<char, kTextColumns * kTextRows80x25>& cells, std::uint8_t* attributes);

}  // namespace vortaki
