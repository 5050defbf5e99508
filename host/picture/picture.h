// The picture as every host shows it: a frame seen as rows of attributes and
// the colours they stand for, and that picture drawn into 32-bit pixel rows,
// enlarged by the largest whole factor that fits, nearest neighbour, centred
// on black. No window system here: the window, the replay tool's pictures
// and the web page all draw through these functions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "seam/frame.h"
#include "host/picture/colours.h"

namespace vortaki {

// A frame's picture: kScreenWidth x height attributes, row-major, and the
// colour of each. The graphics screen is 640 x 480 through its palette; the
// text screen 640 x 400 of light grey glyphs on black; the host's text state
// before the first mode switch 640 x 400 of black.
struct Picture {
  const std::uint8_t* attributes = nullptr;
  int height = 0;
  ColourTable colours{};
};

// Builds the picture of `frame`. The text screen is rendered into `page`,
// which must outlive the picture; the graphics screen points into `frame`.
Picture pictureOf(const Frame& frame, std::vector<std::uint8_t>& page);

// Where a picture of 640 x height lands in a target of w x h: the largest
// whole scale that fits (at least 1, at most `maxScale` unless 0), centred.
struct Placement {
  int scale, x, y;
};
Placement placePicture(int w, int h, int height, int maxScale = 0);

// 32-bit pixel rows to draw into (a window surface, a texture, a buffer).
struct PixelRows {
  std::uint8_t* pixels = nullptr;
  std::ptrdiff_t pitch = 0;  // bytes from one row to the next
  int width = 0, height = 0;
  std::uint32_t* row(int y) const { return reinterpret_cast<std::uint32_t*>(pixels + pitch * y); }
};

// Draws the picture placed in the target (at most `maxScale` unless 0),
// black around it.
void drawPicture(const Picture& picture, const PixelRows& target, int maxScale = 0);

// Draws only picture rows [first, last) where `placement` puts them; returns
// the band of target rows written ([y, y + height), clipped to the target).
struct Band {
  int y = 0, height = 0;
};
Band drawPictureRows(const Picture& picture, const PixelRows& target, const Placement& placement, int first, int last);

// For a change of palette alone: the attributes whose colours differ, one
// bit per attribute, and which attributes each picture row holds, so only
// the rows that show a changed colour need drawing again.
std::uint16_t changedAttributes(const ColourTable& a, const ColourTable& b);
void attributesByRow(const Picture& picture, std::vector<std::uint16_t>& rows);

// The frame as 8-bit RGB, 3 bytes a pixel, row-major, 640 x 480 or 640 x 400.
void frameToRgb(const Frame& frame, std::vector<std::uint8_t>& rgb, int& width, int& height);

}  // namespace vortaki
