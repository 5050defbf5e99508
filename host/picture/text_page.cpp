/*
 * Expands each text cell's glyph, bit by bit, into one attribute byte per pixel, and writes the
 * background too, so the buffer needs no clearing beforehand.
 */
#include "host/picture/text_page.h"

#include <cstring>

#include "services/font.h"

namespace vortaki {

void renderTextPage(const std::array<char, kTextColumns * kTextRows80x25>& cells, std::uint8_t* attributes) {
  for (int row = 0; row < kTextRows80x25; ++row) {
    for (int column = 0; column < kTextColumns; ++column) {
      const std::uint8_t* glyph = glyphFor(cells[static_cast<std::size_t>(row) * kTextColumns + column]);
      // Row 2, column 3 starts at 2 x 16 x 640 + 3 x 8 = 20504.
      std::uint8_t* cell = attributes + static_cast<std::ptrdiff_t>(row) * kGlyphHeight * kScreenWidth + column * kGlyphWidth;
      for (int y = 0; y < kGlyphHeight; ++y, cell += kScreenWidth) {
        // A character without a glyph becomes a blank cell.
        const std::uint8_t bits = glyph != nullptr ? glyph[y] : 0;
        for (int x = 0; x < kGlyphWidth; ++x) cell[x] = (bits & (0x80 >> x)) ? kTextInk : 0;
      }
    }
  }
}

}  // namespace vortaki
