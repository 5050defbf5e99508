// The picture every host shows: colours from the palette, the fast row
// converter against the plain one at every scale, the placement in a window
// and the frame as RGB.
#include "host/picture/picture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "host/headless/headless_host.h"
#include "host/picture/row_converter.h"
#include "services/font.h"
#include "services/screen.h"

namespace vortaki {
namespace {

TEST(Colours, DacLevelsShowRoundedToEightBits) {
  std::array<Rgb6, 16> palette{};
  palette[1] = {63, 0, 32};  // 32 x 255 / 63 = 129.5...
  palette[2] = {1, 62, 21};  // 4.05, 250.95, 85
  const ColourTable xrgb = xrgbColours(palette);
  EXPECT_EQ(xrgb[0], 0xFF000000u);
  EXPECT_EQ(xrgb[1], 0xFFFF0082u);
  EXPECT_EQ(xrgb[2], 0xFF04FB55u);
  const ColourTable rgba = rgbaByteColours(xrgb);
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(&rgba[2]);
  EXPECT_EQ((std::array<int, 4>{bytes[0], bytes[1], bytes[2], bytes[3]}), (std::array<int, 4>{4, 251, 85, 255}));
}

// Attributes with junk in their high nibble, and colours whose four bytes all differ.
struct Row {
  std::vector<std::uint8_t> attributes;
  ColourTable colours{};
  explicit Row(int count, unsigned seed) : attributes(static_cast<std::size_t>(count)) {
    std::mt19937 random(seed);
    for (std::uint8_t& a : attributes) a = static_cast<std::uint8_t>(random());
    for (std::uint32_t& c : colours) c = static_cast<std::uint32_t>(random());
  }
};

TEST(RowConverter, FastVersionMatchesThePlainOnePixelForPixel) {
  // 640 is a screen row; 48 is one block of 32 and one of 16; 37 and 5
  // leave a tail shorter than one block.
  for (const int count : {640, 48, 37, 5}) {
    for (int scale = 1; scale <= 5; ++scale) {
      SCOPED_TRACE("count " + std::to_string(count) + ", scale " + std::to_string(scale));
      const Row row(count, static_cast<unsigned>(count * 10 + scale));
      // Rows a little wider than needed, so a write past the end shows.
      const int width = count * scale + 3;
      const std::ptrdiff_t pitch = static_cast<std::ptrdiff_t>(width) * 4;
      std::vector<std::uint32_t> fast(static_cast<std::size_t>(width) * (scale + 1), 0xDEADBEEFu);
      std::vector<std::uint32_t> plain = fast;
      convertRow(row.attributes.data(), count, row.colours, scale, fast.data(), pitch);
      convertRowPlain(row.attributes.data(), count, row.colours, scale, plain.data(), pitch);
      ASSERT_EQ(fast, plain);
      // And the plain one says what the rule says.
      for (int y = 0; y <= scale; ++y) {
        for (int x = 0; x < width; ++x) {
          const std::uint32_t expected = y < scale && x < count * scale
                                             ? row.colours[row.attributes[static_cast<std::size_t>(x / scale)] & 15]
                                             : 0xDEADBEEFu;
          ASSERT_EQ(plain[static_cast<std::size_t>(y) * width + x], expected) << "x " << x << ", y " << y;
        }
      }
    }
  }
}

TEST(Placement, LargestWholeScaleCentredOnBlack) {
  struct Case {
    int w, h, height;
    Placement expected;
  } cases[] = {
      {640, 480, 480, {1, 0, 0}},      {1280, 960, 480, {2, 0, 0}},  {1024, 768, 480, {1, 192, 144}},
      {1920, 1080, 480, {2, 320, 60}}, {1280, 960, 400, {2, 0, 80}}, {1920, 1200, 400, {3, 0, 0}},
      {600, 400, 480, {1, -20, -40}},  // smaller than the picture: scale 1, cut at the edges
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + ", picture height " + std::to_string(c.height));
    const Placement p = placePicture(c.w, c.h, c.height);
    EXPECT_EQ(p.scale, c.expected.scale);
    EXPECT_EQ(p.x, c.expected.x);
    EXPECT_EQ(p.y, c.expected.y);
  }
}

// A 640 x 480 picture of random attributes through a random table.
struct RandomPicture {
  std::vector<std::uint8_t> attributes = std::vector<std::uint8_t>(std::size_t{kScreenWidth} * kScreenHeight);
  Picture picture;
  RandomPicture() {
    std::mt19937 random(7);
    for (std::uint8_t& a : attributes) a = static_cast<std::uint8_t>(random() & 15);
    picture.attributes = attributes.data();
    picture.height = kScreenHeight;
    for (std::uint32_t& c : picture.colours) c = static_cast<std::uint32_t>(random());
  }
  std::uint32_t at(int x, int y) const {
    return picture.colours[attributes[static_cast<std::size_t>(y) * kScreenWidth + x]];
  }
};

TEST(DrawPicture, EveryWindowPixelIsThePictureOrBlack) {
  const RandomPicture p;
  // Exact fits at 1..4, centred with borders, and cut at the edges.
  const std::array<std::array<int, 2>, 6> sizes = {{{640, 480}, {1280, 960}, {1921, 1442}, {2560, 1920}, {1000, 500}, {600, 470}}};
  for (const auto& [w, h] : sizes) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    const int pitchPixels = w + 2;  // a pitch wider than the row, as surfaces have
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(pitchPixels) * h, 0x12345678u);
    drawPicture(p.picture, PixelRows{reinterpret_cast<std::uint8_t*>(pixels.data()), pitchPixels * 4, w, h});
    const Placement at = placePicture(w, h, kScreenHeight);
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < pitchPixels; ++x) {
        const int sx = x - at.x, sy = y - at.y;
        std::uint32_t expected = kOpaqueBlack;
        if (x >= w) {
          expected = 0x12345678u;  // beyond the row: untouched
        } else if (sx >= 0 && sy >= 0 && sx < kScreenWidth * at.scale && sy < kScreenHeight * at.scale) {
          expected = p.at(sx / at.scale, sy / at.scale);
        }
        ASSERT_EQ(pixels[static_cast<std::size_t>(y) * pitchPixels + x], expected) << "x " << x << ", y " << y;
      }
    }
  }
}

TEST(DrawPicture, ABandOfRowsTouchesOnlyItsOwnWindowRows) {
  const RandomPicture p;
  const int w = 1280, h = 1000;
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(w) * h, 0x12345678u);
  const PixelRows target{reinterpret_cast<std::uint8_t*>(pixels.data()), w * 4, w, h};
  const Placement at = placePicture(w, h, kScreenHeight);  // 2x, 20 rows down
  const Band band = drawPictureRows(p.picture, target, at, 100, 103);
  EXPECT_EQ(band.y, 20 + 200);
  EXPECT_EQ(band.height, 6);
  for (int y = 0; y < h; ++y) {
    const bool inBand = y >= band.y && y < band.y + band.height;
    for (int x = 0; x < w; ++x) {
      const std::uint32_t expected = inBand ? p.at(x / 2, (y - 20) / 2) : 0x12345678u;
      ASSERT_EQ(pixels[static_cast<std::size_t>(y) * w + x], expected) << "x " << x << ", y " << y;
    }
  }
}

TEST(PaletteChange, FindsTheRowsThatShowAChangedColour) {
  std::vector<std::uint8_t> attributes(std::size_t{kScreenWidth} * kScreenHeight, 0x10);  // attribute 0
  attributes[5 * kScreenWidth + 639] = 3;
  attributes[7 * kScreenWidth] = 0xF3;  // only the low four bits count
  attributes[7 * kScreenWidth + 1] = 12;
  std::vector<std::uint16_t> rows;
  attributesByRow(Picture{attributes.data(), kScreenHeight, {}}, rows);
  ASSERT_EQ(rows.size(), std::size_t{kScreenHeight});
  EXPECT_EQ(rows[0], 0x0001);
  EXPECT_EQ(rows[5], 0x0009);
  EXPECT_EQ(rows[7], 0x1009);

  ColourTable before{}, after{};
  after[3] = 1;
  after[15] = 2;
  EXPECT_EQ(changedAttributes(before, after), 0x8008);
  EXPECT_EQ(changedAttributes(after, after), 0);
}

TEST(FrameToRgb, ShowsWhatThePlayerSees) {
  HeadlessHost host;
  Screen screen{host};
  auto f = std::make_unique<Frame>();
  std::vector<std::uint8_t> rgb;
  int w = 0, h = 0;

  // Before the first mode switch: a black text page.
  screen.copyFrame(*f);
  frameToRgb(*f, rgb, w, h);
  EXPECT_EQ(w, 640);
  EXPECT_EQ(h, 400);
  EXPECT_EQ(std::count(rgb.begin(), rgb.end(), 0), 640 * 400 * 3);

  screen.setMode(ScreenMode::Graphics640x480);
  screen.setPaletteEntry(1, 0 + 256 * 21 + 65536 * 42);
  screen.setPaletteEntry(2, 63 + 256 * 1 + 65536 * 62);
  screen.setPixel(0, 0, 1);
  screen.setPixel(639, 479, 2);
  screen.copyFrame(*f);
  frameToRgb(*f, rgb, w, h);
  ASSERT_EQ(w, 640);
  ASSERT_EQ(h, 480);
  ASSERT_EQ(rgb.size(), 640u * 480 * 3);
  EXPECT_EQ((std::vector<int>{rgb[0], rgb[1], rgb[2]}), (std::vector<int>{0, 85, 170}));
  const std::size_t last = rgb.size() - 3;
  EXPECT_EQ((std::vector<int>{rgb[last], rgb[last + 1], rgb[last + 2]}), (std::vector<int>{255, 4, 251}));

  // The text screen: light grey glyph pixels on black.
  screen.setMode(ScreenMode::Text80x25);
  screen.textCells()[kTextColumns + 2] = 'A';  // row 2, column 3
  screen.copyFrame(*f);
  frameToRgb(*f, rgb, w, h);
  EXPECT_EQ(h, 400);
  int lit = 0;
  for (int y = 0; y < 400; ++y)
    for (int x = 0; x < 640; ++x) {
      const std::uint8_t v = rgb[(static_cast<std::size_t>(y) * 640 + x) * 3];
      const std::uint8_t* glyph = glyphFor('A');
      const bool inCell = x >= 16 && x < 24 && y >= 16 && y < 32;
      const bool on = inCell && (glyph[y - 16] & (0x80 >> (x - 16)));
      ASSERT_EQ(v, on ? 170 : 0) << x << "," << y;
      lit += on;
    }
  EXPECT_GT(lit, 10);
}

}  // namespace
}  // namespace vortaki
