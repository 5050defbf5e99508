/*
 * Turns a frame into attribute rows with a colour table, then draws those rows scaled and centred
 * into a 32-bit target or packs them as RGB bytes. Graphics frames are read in place, while other
 * modes go through a page buffer the caller owns. Rows can be drawn in part, and two mask
 * functions tell which attributes changed colour and which attributes each row holds.
 */
#include "host/picture/picture.h"

#include <algorithm>
#include <array>

#include "host/picture/row_converter.h"
#include "host/picture/text_page.h"
#include "services/screen.h"

namespace vortaki {

// The result points into `frame` or `page` and copies no pixels, so both must outlive it and
// `page` must not be resized meanwhile.
Picture pictureOf(const Frame& frame, std::vector<std::uint8_t>& page) {
  if (frame.mode == ScreenMode::Graphics640x480) return {frame.pixels.data(), kScreenHeight, xrgbColours(frame.palette)};
  page.resize(static_cast<std::size_t>(kScreenWidth) * kTextPageHeight);
  Picture picture{page.data(), kTextPageHeight, {}};
  picture.colours.fill(kOpaqueBlack);
  if (frame.mode == ScreenMode::Text80x25) {
    renderTextPage(frame.text, page.data());
    std::array<Rgb6, 16> ink{};
    // The text ink comes from the screen's default, not the frame's palette; the other attributes
    // stay black.
    ink[kTextInk] = Screen::defaultColour(kTextInk);
    picture.colours[kTextInk] = xrgbColours(ink)[kTextInk];
  } else {
    std::fill(page.begin(), page.end(), std::uint8_t{0});
  }
  return picture;
}

// 1920 x 1080 with height 480 gives min(3, 2) = 2, placed at (320, 60). A target smaller than the
// picture still gets scale 1, with negative offsets.
Placement placePicture(int w, int h, int height, int maxScale) {
  int scale = std::min(w / kScreenWidth, h / std::max(height, 1));
  if (maxScale > 0) scale = std::min(scale, maxScale);
  scale = std::max(scale, 1);
  return {scale, (w - kScreenWidth * scale) / 2, (h - height * scale) / 2};
}

namespace {

void fillBlack(std::uint32_t* from, std::uint32_t* to) { std::fill(from, to, kOpaqueBlack); }

}  // namespace

Band drawPictureRows(const Picture& picture, const PixelRows& target, const Placement& at, int first, int last) {
  const int s = at.scale;
  // Only rows that fit with their full scaled height are drawn, hence rounding up here and down
  // below. With at.y = -5 and s = 2 the first is row 3, which starts at target row 1; row 2 would
  // start at -1.
  first = std::max({first, 0, (-at.y + s - 1) / s});
  last = std::min({last, picture.height, (target.height - at.y) / s});
  if (first >= last) return {};
  const bool whole = at.x >= 0 && at.x + kScreenWidth * s <= target.width;
  for (int sy = first; sy < last; ++sy) {
    const std::uint8_t* attributes = picture.attributes + static_cast<std::ptrdiff_t>(sy) * kScreenWidth;
    const int y = at.y + sy * s;
    if (whole) {
      convertRow(attributes, kScreenWidth, picture.colours, s, target.row(y) + at.x, target.pitch);
      continue;
    }
    // Wider than the target: convert the row, then keep what falls inside.
    std::array<std::uint32_t, kScreenWidth> line;
    // Converted at scale 1 because `line` holds just 640 pixels; the loops below do the scaling
    // and the cutting.
    convertRow(attributes, kScreenWidth, picture.colours, 1, line.data(), 0);
    const int left = std::max(at.x, 0), right = std::min(at.x + kScreenWidth * s, target.width);
    for (int r = 0; r < s; ++r) {
      std::uint32_t* out = target.row(y + r);
      for (int x = left; x < right; ++x) out[x] = line[static_cast<std::size_t>((x - at.x) / s)];
    }
  }
  const int top = at.y + first * s;
  return {top, (last - first) * s};
}

// The black goes around the band actually drawn, so target rows left over by a picture row that
// did not fit whole are blackened too.
void drawPicture(const Picture& picture, const PixelRows& target, int maxScale) {
  const Placement at = placePicture(target.width, target.height, picture.height, maxScale);
  const Band band = drawPictureRows(picture, target, at, 0, picture.height);
  const int left = std::clamp(at.x, 0, target.width);
  const int right = std::clamp(at.x + kScreenWidth * at.scale, left, target.width);
  for (int y = 0; y < target.height; ++y) {
    std::uint32_t* row = target.row(y);
    if (y < band.y || y >= band.y + band.height) {
      fillBlack(row, row + target.width);
    } else {
      fillBlack(row, row + left);
      fillBlack(row + right, row + target.width);
    }
  }
}

// Bit i is set when attribute i differs. A row whose mask from attributesByRow() shares no bit
// with the result looks the same under both tables.
std::uint16_t changedAttributes(const ColourTable& a, const ColourTable& b) {
  std::uint16_t changed = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i] != b[i]) changed = static_cast<std::uint16_t>(changed | 1u << i);
  }
  return changed;
}

void attributesByRow(const Picture& picture, std::vector<std::uint16_t>& rows) {
  rows.assign(static_cast<std::size_t>(picture.height), 0);
  for (int y = 0; y < picture.height; ++y) {
    const std::uint8_t* row = picture.attributes + static_cast<std::ptrdiff_t>(y) * kScreenWidth;
    unsigned held = 0;
    // The mask keeps the shift within the 16 bits a row's entry can hold.
    for (int x = 0; x < kScreenWidth; ++x) held |= 1u << (row[x] & 15u);
    rows[static_cast<std::size_t>(y)] = static_cast<std::uint16_t>(held);
  }
}

// Packs three bytes a pixel with no row padding, so a 640 x 480 frame takes 921600 bytes. `page`
// is local, so the picture is used up before returning.
void frameToRgb(const Frame& frame, std::vector<std::uint8_t>& rgb, int& width, int& height) {
  std::vector<std::uint8_t> page;
  const Picture picture = pictureOf(frame, page);
  width = kScreenWidth;
  height = picture.height;
  rgb.resize(static_cast<std::size_t>(width) * height * 3);
  std::array<std::uint32_t, kScreenWidth> line;
  std::uint8_t* out = rgb.data();
  for (int y = 0; y < height; ++y) {
    convertRow(picture.attributes + static_cast<std::ptrdiff_t>(y) * kScreenWidth, kScreenWidth, picture.colours, 1,
               line.data(), 0);
    for (const std::uint32_t c : line) {
      *out++ = static_cast<std::uint8_t>(c >> 16);
      *out++ = static_cast<std::uint8_t>(c >> 8);
      *out++ = static_cast<std::uint8_t>(c);
    }
  }
}

}  // namespace vortaki
