// The 16 attributes as the player sees them: 32-bit colours, one per
// attribute, looked up by the converters in row_converter.h.
#pragma once

#include <array>
#include <cstdint>

#include "seam/frame.h"

namespace vortaki {

// A colour per attribute. The converters copy its four bytes as they are,
// so any 32-bit layout works (XRGB8888 for SDL, RGBA bytes for a canvas).
using ColourTable = std::array<std::uint32_t, 16>;

inline constexpr std::uint32_t kOpaqueBlack = 0xFF000000u;

// A 6-bit DAC level shown on an 8-bit display: round(v x 255 / 63).
inline std::uint8_t dacLevelTo8Bit(int level) { return static_cast<std::uint8_t>((level * 255 + 31) / 63); }

// The palette as XRGB8888 (alpha byte 0xFF): red in bits 16..23, blue in 0..7.
ColourTable xrgbColours(const std::array<Rgb6, 16>& palette);

// The same colours with their bytes in memory order R, G, B, A.
ColourTable rgbaByteColours(const ColourTable& xrgb);

}  // namespace vortaki
