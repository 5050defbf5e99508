// The 8 x 16 bitmap font of the VGA character set for the printable
// characters 32..126; every other code is drawn as a blank cell.
#pragma once

#include <cstdint>

namespace vortaki {

inline constexpr int kGlyphWidth = 8;
inline constexpr int kGlyphHeight = 16;
inline constexpr int kFirstGlyph = 32;
inline constexpr int kLastGlyph = 126;

// Rows top to bottom; bit 7 is the leftmost pixel.
extern const std::uint8_t kGlyphs[95][16];

// The glyph of a character, or null for a blank cell.
inline const std::uint8_t* glyphFor(char c) {
  const int code = static_cast<unsigned char>(c);
  if (code < kFirstGlyph || code > kLastGlyph) return nullptr;
  return kGlyphs[code - kFirstGlyph];
}

}  // namespace vortaki
