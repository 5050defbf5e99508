// Reading printed text back from the screen's pixels, for the screen tests:
// each cell is opaque, glyph pixels in the text colour on attribute 0. Text
// printed before a thin-face put is expected in the thin face wherever it
// lies in x 241..401, y 130..270: each pixel ANDed with its left neighbour.
#pragma once

#include <sstream>
#include <string>
#include <string_view>

#include "services/font.h"
#include "services/screen.h"

namespace vortaki::testing {

enum class Face { Full, ThinWhereCut };

// The attribute of pixel x (0-based from the text's left edge) of glyph row
// py, in the full face; 0 outside the text.
inline int FullPixel(std::string_view text, int colour, int x, int py) {
  if (x < 0 || x >= static_cast<int>(text.size()) * kGlyphWidth) return 0;
  const std::uint8_t* glyph = glyphFor(text[static_cast<std::size_t>(x / kGlyphWidth)]);
  if (glyph == nullptr) return 0;
  return (glyph[py] & (0x80 >> (x % kGlyphWidth))) != 0 ? colour : 0;
}

// A line of text a screen should show: where, what, in which colour and face.
struct PrintedLine {
  int row, column;
  const char* text;
  int colour;
  Face face = Face::Full;
};

inline bool InThinRegion(int x, int y) { return x >= 241 && x <= 401 && y >= 130 && y <= 270; }

// "" when the screen shows `text` at (row, column) in `colour`, else where it differs.
inline std::string TextMismatch(const Screen& s, int row, int column, std::string_view text, int colour,
                                Face face = Face::Full) {
  const int left = 8 * (column - 1);
  const int top = 16 * (row - 1);
  for (int py = 0; py < kGlyphHeight; ++py) {
    for (int i = 0; i < static_cast<int>(text.size()) * kGlyphWidth; ++i) {
      const int x = left + i;
      const int y = top + py;
      int want = FullPixel(text, colour, i, py);
      if (face == Face::ThinWhereCut && InThinRegion(x, y)) want &= FullPixel(text, colour, i - 1, py);
      if (s.pixel(x, y) != want) {
        std::ostringstream out;
        out << "\"" << text << "\" at row " << row << " column " << column << ": pixel (" << x << "," << y
            << ") is " << int{s.pixel(x, y)} << ", expected " << want;
        return out.str();
      }
    }
  }
  return "";
}

// True when every pixel of text row `row` is attribute 0.
inline bool RowBlank(const Screen& s, int row) {
  for (int y = 16 * (row - 1); y < 16 * row; ++y)
    for (int x = 0; x < kScreenWidth; ++x)
      if (s.pixel(x, y) != 0) return false;
  return true;
}

}  // namespace vortaki::testing
