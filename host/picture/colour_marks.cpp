// The four marks' shapes and their drawing over a frame's figures.
#include "host/picture/colour_marks.h"

#include <array>

namespace vortaki {

namespace {

// The white strokes of each shape, 11 x 11; the black outline around them
// is added, so each reads on any body colour and on the black playfield.
using Shape = std::array<const char*, 11>;
constexpr std::array<Shape, 4> kShapes = {{
    // 2, green: a bar
    {"           ", "           ", "           ", "           ", "###########", "###########", "###########",
     "           ", "           ", "           ", "           "},
    // 3, cyan: a ring
    {"   #####   ", "  ##   ##  ", " ##     ## ", "##       ##", "#         #", "#         #", "#         #",
     "##       ##", " ##     ## ", "  ##   ##  ", "   #####   "},
    // 4, red: a cross
    {"##       ##", "###     ###", " ###   ### ", "  ### ###  ", "   #####   ", "    ###    ", "   #####   ",
     "  ### ###  ", " ###   ### ", "###     ###", "##       ##"},
    // 5, magenta: a square
    {"           ", "           ", "  #######  ", "  #######  ", "  #######  ", "  #######  ", "  #######  ",
     "  #######  ", "  #######  ", "           ", "           "},
}};

bool white(const Shape& shape, int x, int y) {
  // (x, y) in the 13 x 13 square: the shape sits one pixel in.
  const int sx = x - 1, sy = y - 1;
  return sx >= 0 && sx < 11 && sy >= 0 && sy < 11 && shape[static_cast<std::size_t>(sy)][sx] == '#';
}

}  // namespace

Ink colourMarkInk(int colour, int x, int y) {
  if (colour < 2 || colour > 5 || x < 0 || x >= kColourMarkSize || y < 0 || y >= kColourMarkSize) return Ink::None;
  const Shape& shape = kShapes[static_cast<std::size_t>(colour - 2)];
  if (white(shape, x, y)) return Ink::White;
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx)
      if (white(shape, x + dx, y + dy)) return Ink::Black;
  return Ink::None;
}

void drawColourMarks(const Frame& frame, Overlay& overlay) {
  if (frame.mode != ScreenMode::Graphics640x480) return;
  for (const Figure& figure : frame.figures) {
    if (figure.colour < 2 || figure.colour > 5) continue;
    if (frame.palette[figure.colour] == frame.palette[0]) continue;
    const int left = figure.centreX() - kColourMarkSize / 2;
    const int top = figure.centreY() - kColourMarkSize / 2;
    for (int y = 0; y < kColourMarkSize; ++y) {
      for (int x = 0; x < kColourMarkSize; ++x) {
        const Ink ink = colourMarkInk(figure.colour, x, y);
        if (ink != Ink::None) overlay.put(left + x, top + y, ink);
      }
    }
  }
}

}  // namespace vortaki
