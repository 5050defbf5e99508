/*
 * Widens a frame's 6-bit palette into packed 32-bit XRGB, and reorders such a table into R, G, B,
 * A bytes; the second step takes the first one's result.
 */
#include "host/picture/colours.h"

namespace vortaki {

ColourTable xrgbColours(const std::array<Rgb6, 16>& palette) {
  ColourTable table{};
  for (std::size_t i = 0; i < palette.size(); ++i) {
    const Rgb6 c = palette[i];
    // The mask keeps a level in 0..63, where 63 gives 255; 64 would give 259 and wrap to 3 in a
    // byte.
    table[i] = kOpaqueBlack | (std::uint32_t{dacLevelTo8Bit(c.r & 63)} << 16) |
               (std::uint32_t{dacLevelTo8Bit(c.g & 63)} << 8) | dacLevelTo8Bit(c.b & 63);
  }
  return table;
}

ColourTable rgbaByteColours(const ColourTable& xrgb) {
  ColourTable table{};
  for (std::size_t i = 0; i < xrgb.size(); ++i) {
    const std::uint32_t c = xrgb[i];
    const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(c >> 16), static_cast<std::uint8_t>(c >> 8),
                                   static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(c >> 24)};
    // The low byte comes first in memory on a little-endian machine: 0xFF112233 becomes
    // 0xFF332211.
    table[i] = std::uint32_t{bytes[0]} | std::uint32_t{bytes[1]} << 8 | std::uint32_t{bytes[2]} << 16 |
               std::uint32_t{bytes[3]} << 24;
  }
  return table;
}

}  // namespace vortaki
