/*
 * Keeps one ink per layer pixel and paints the inked ones over a finished picture. Single pixels,
 * rectangles and text all end in one clipped fill, which also widens the inked rectangle and moves
 * the version. Clearing, composing and laying one layer over another visit just that rectangle, so
 * it must cover every pixel that is not transparent. Composing comes after the picture is drawn
 * into the target, since it leaves the pixels under None as they are.
 */
#include "host/picture/overlay.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "services/code_page_437.h"
#include "services/font.h"

namespace vortaki {

namespace {

// The arrows of the PC's character set (its codes 0x1B and 0x1A), which the
// game's font leaves out: the controls' hint names the arrow keys by them.
constexpr std::uint8_t kLeftArrow[kGlyphHeight] = {0, 0, 0, 0, 0, 0x30, 0x60, 0xFE, 0x60, 0x30, 0, 0, 0, 0, 0, 0};
constexpr std::uint8_t kRightArrow[kGlyphHeight] = {0, 0, 0, 0, 0, 0x18, 0x0C, 0xFE, 0x0C, 0x18, 0, 0, 0, 0, 0, 0};

// Null stands for a blank cell: callers draw nothing for it but still advance by its width.
const std::uint8_t* glyphOf(std::uint32_t codepoint) {
  if (codepoint == 0x2190) return kLeftArrow;
  if (codepoint == 0x2192) return kRightArrow;
  return codepoint < 0x80 ? glyphFor(static_cast<char>(codepoint)) : nullptr;
}

// Calls `cell(glyph)` for each character of UTF-8 `text` (null: blank).
template <typename Cell>
void forEachGlyph(std::string_view text, Cell cell) {
  const std::string bounded(text);  // the decoder stops at a terminating zero
  const auto* p = reinterpret_cast<const unsigned char*>(bounded.c_str());
  const auto* end = p + bounded.size();
  while (p < end) cell(glyphOf(nextCodepoint(p)));
}

}  // namespace

std::uint32_t inkColour(Ink ink) { return ink == Ink::White ? 0xFFFFFFFFu : kOpaqueBlack; }

Overlay::Overlay(int height) : height_(height), inks_(static_cast<std::size_t>(kScreenWidth) * height, Ink::None) {}

// The same height keeps the ink and the version; another one drops both the pixels and the inked
// area, which could otherwise reach past the new last row.
void Overlay::setHeight(int height) {
  if (height == height_) return;
  height_ = height;
  inks_.assign(static_cast<std::size_t>(kScreenWidth) * height, Ink::None);
  inked_ = {};
  ++version_;
}

// Resetting the inked rectangle is enough because fill() records whatever it writes there. The
// version moves even when nothing was inked.
void Overlay::clear() {
  for (int y = inked_.y0; y < inked_.y1; ++y) {
    Ink* row = inks_.data() + static_cast<std::ptrdiff_t>(y) * kScreenWidth;
    std::fill(row + inked_.x0, row + inked_.x1, Ink::None);
  }
  inked_ = {};
  ++version_;
}

// An empty area is replaced, not merged: its zeros would pull the rectangle to the corner, so a
// first pixel at (300, 200) would make it span 0..301 by 0..201.
void Overlay::grow(int x0, int y0, int x1, int y1) {
  if (inked_.empty()) {
    inked_ = {x0, y0, x1, y1};
    return;
  }
  inked_ = {std::min(inked_.x0, x0), std::min(inked_.y0, y0), std::max(inked_.x1, x1), std::max(inked_.y1, y1)};
}

void Overlay::put(int x, int y, Ink ink) { fill(x, y, 1, 1, ink); }

void Overlay::fill(int x, int y, int w, int h, Ink ink) {
  // In 64 bits: a rectangle from anywhere, of any size, is clipped without overflow.
  const auto clip = [](std::int64_t from, std::int64_t size, int limit, int& lo, int& hi) {
    // Both ends are clamped separately: from -5 with size 8 gives 0..3. A negative size counts as
    // zero and leaves nothing to fill.
    lo = static_cast<int>(std::clamp<std::int64_t>(from, 0, limit));
    hi = static_cast<int>(std::clamp<std::int64_t>(from + std::max<std::int64_t>(size, 0), 0, limit));
  };
  int x0, x1, y0, y1;
  clip(x, w, kScreenWidth, x0, x1);
  clip(y, h, height_, y0, y1);
  // A rectangle clipped away entirely changes neither the inked area nor the version.
  if (x0 >= x1 || y0 >= y1) return;
  for (int row = y0; row < y1; ++row) {
    Ink* line = inks_.data() + static_cast<std::ptrdiff_t>(row) * kScreenWidth;
    std::fill(line + x0, line + x1, ink);
  }
  grow(x0, y0, x1, y1);
  ++version_;
}

int Overlay::text(int x, int y, std::string_view text, Ink ink) {
  forEachGlyph(text, [&](const std::uint8_t* glyph) {
    for (int gy = 0; glyph != nullptr && gy < kGlyphHeight; ++gy) {
      for (int gx = 0; gx < kGlyphWidth; ++gx) {
        // The glyph's top bit is its leftmost pixel. Each set bit is its own put(), so text
        // running over an edge is cut pixel by pixel.
        if (glyph[gy] & (0x80 >> gx)) put(x + gx, y + gy, ink);
      }
    }
    x += kGlyphWidth;
  });
  return x;
}

// Walks the text just as text() does, so the width counts decoded characters, not bytes, and blank
// cells are included.
int Overlay::textWidth(std::string_view text) {
  int width = 0;
  forEachGlyph(text, [&](const std::uint8_t*) { width += kGlyphWidth; });
  return width;
}

Ink Overlay::at(int x, int y) const {
  if (x < 0 || y < 0 || x >= kScreenWidth || y >= height_) return Ink::None;
  return inks_[static_cast<std::size_t>(y) * kScreenWidth + x];
}

PictureRect rectOf(const Placement& placement, int pictureHeight) {
  return {placement.x, placement.y, kScreenWidth * placement.scale, pictureHeight * placement.scale};
}

Band composeOverlay(const Overlay& overlay, const PixelRows& target, const PictureRect& at) {
  const Overlay::Area& area = overlay.inked();
  if (area.empty() || at.w <= 0 || at.h <= 0) return {};
  // Target pixel t shows layer pixel floor((t - at) * size / extent); these
  // are the target's first and past-the-last pixels that show the area.
  const auto firstShowing = [](int layerPixel, int size, int extent) {
    // Rounds up, the inverse of the floor above. With 640 layer pixels shown on 960, layer pixel 3
    // starts at (2880 + 639) / 640 = 5: target pixel 5 shows 3, while 4 still shows 2.
    return static_cast<int>((static_cast<std::int64_t>(layerPixel) * extent + size - 1) / size);
  };
  // Clipping can only raise the start, so tx - at.x below is never negative and integer division
  // is the floor the mapping needs.
  const int tx0 = std::max(at.x + firstShowing(area.x0, kScreenWidth, at.w), 0);
  const int tx1 = std::min(at.x + firstShowing(area.x1, kScreenWidth, at.w), target.width);
  const int ty0 = std::max(at.y + firstShowing(area.y0, overlay.height(), at.h), 0);
  const int ty1 = std::min(at.y + firstShowing(area.y1, overlay.height(), at.h), target.height);
  if (tx0 >= tx1 || ty0 >= ty1) return {};
  // Each target column's layer column, worked out once rather than per pixel.
  std::vector<int> layerColumn(static_cast<std::size_t>(tx1 - tx0));
  for (int tx = tx0; tx < tx1; ++tx) {
    layerColumn[static_cast<std::size_t>(tx - tx0)] =
        static_cast<int>(static_cast<std::int64_t>(tx - at.x) * kScreenWidth / at.w);
  }
  for (int ty = ty0; ty < ty1; ++ty) {
    const int ly = static_cast<int>(static_cast<std::int64_t>(ty - at.y) * overlay.height() / at.h);
    std::uint32_t* out = target.row(ty);
    for (int tx = tx0; tx < tx1; ++tx) {
      const Ink ink = overlay.at(layerColumn[static_cast<std::size_t>(tx - tx0)], ly);
      if (ink != Ink::None) out[tx] = inkColour(ink);
    }
  }
  // The band spans the area's visible rows, including those where each pixel turned out to be
  // None.
  return {ty0, ty1 - ty0};
}

// Goes through put(), so `under` clips to its own height and its inked area and version follow.
void inkOver(Overlay& under, const Overlay& top) {
  const Overlay::Area& area = top.inked();
  for (int y = area.y0; y < area.y1; ++y) {
    for (int x = area.x0; x < area.x1; ++x) {
      if (const Ink ink = top.at(x, y); ink != Ink::None) under.put(x, y, ink);
    }
  }
}

}  // namespace vortaki
