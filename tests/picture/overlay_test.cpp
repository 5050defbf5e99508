// The host's layer over the picture: text in the game's font, clipping at
// the layer's edges, and composing over a picture at any placement, checked
// pixel by pixel against the plain rule.
#include "host/picture/overlay.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "services/font.h"

namespace vortaki {
namespace {

// The layer's pixels of one ink, as a count.
int count(const Overlay& o, Ink ink) {
  int n = 0;
  for (int y = 0; y < o.height(); ++y)
    for (int x = 0; x < kScreenWidth; ++x) n += o.at(x, y) == ink;
  return n;
}

// Six bytes of UTF-8 make three cells, and text returns the x after the last one: 8 + 3 * 8 = 32.
// The black backing is exactly those three cells, so a glyph's unset pixels must show it
// unchanged.
TEST(Overlay, TextIsTheGamesFontInOneInkOverWhatIsThere) {
  Overlay o;
  o.fill(8, 16, 24, 16, Ink::Black);
  EXPECT_EQ(o.text(8, 16, "A\xE2\x86\x90\xC3\xA9"), 8 + 3 * kGlyphWidth);  // A, the left arrow, a blank e-acute
  const std::uint8_t* a = glyphFor('A');
  for (int y = 0; y < kGlyphHeight; ++y) {
    for (int x = 0; x < kGlyphWidth; ++x) {
      // A glyph row is one byte with its leftmost pixel in the top bit, so x = 0 tests 0x80 and x
      // = 7 tests 0x01.
      const bool set = (a[y] & (0x80 >> x)) != 0;
      ASSERT_EQ(o.at(8 + x, 16 + y), set ? Ink::White : Ink::Black) << x << "," << y;
      ASSERT_EQ(o.at(24 + x, 16 + y), Ink::Black);  // the blank cell leaves the backing
    }
  }
  EXPECT_GT(count(o, Ink::White), 0);
  EXPECT_EQ(o.at(16 + 1, 16 + 7), Ink::White);  // the arrow's shaft
  // Width goes by characters, not bytes: this string has 11 bytes but 7 characters.
  EXPECT_EQ(Overlay::textWidth("aim \xE2\x86\x90 \xE2\x86\x92"), 7 * kGlyphWidth);
}

// The inked count is the area left after clipping: a 10x10 box at -5,-5 keeps 5x5 = 25. The cases
// near INT_MAX have a right edge that does not fit in an int, so clipping must not rely on a plain
// x + w. A negative width draws nothing.
TEST(Overlay, DrawingPastTheEdgesIsClippedAndFarOffIsNothing) {
  struct Case {
    int x, y, w, h, inked;
  } cases[] = {
      {-5, -5, 10, 10, 25},
      {635, 475, 100, 100, 25},
      {INT_MIN, INT_MIN, INT_MAX, INT_MAX, 0},
      {INT_MAX - 1, 0, INT_MAX, 10, 0},
      {0, 0, INT_MAX, INT_MAX, kScreenWidth * kScreenHeight},
      {10, 10, -3, 5, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y) + " " + std::to_string(c.w) + "x" + std::to_string(c.h));
    Overlay o;
    o.fill(c.x, c.y, c.w, c.h, Ink::White);
    EXPECT_EQ(count(o, Ink::White), c.inked);
    // The layer's own idea of being empty has to agree with its pixels, also after a fill that was
    // clipped away entirely.
    EXPECT_EQ(o.empty(), c.inked == 0);
  }
  Overlay o(400);
  o.text(636, 392, "WW");  // only the first glyph's left half and top half
  o.text(-4, -8, "W");
  // Row 400 is the first one below a layer of 400 rows, so this pixel must be dropped and not
  // widen the inked area.
  o.put(0, 400, Ink::White);
  const Overlay::Area& area = o.inked();
  EXPECT_TRUE(area.x0 >= 0 && area.y0 >= 0 && area.x1 <= kScreenWidth && area.y1 <= 400);
  EXPECT_GT(count(o, Ink::White), 0);
}

TEST(Overlay, ClearEmptiesAndANewHeightStartsEmpty) {
  Overlay o;
  EXPECT_TRUE(o.empty());
  o.text(600, 460, "hi");
  o.put(3, 3, Ink::Black);
  EXPECT_FALSE(o.empty());
  o.clear();
  EXPECT_TRUE(o.empty());
  EXPECT_EQ(count(o, Ink::None), kScreenWidth * kScreenHeight);
  // This row no longer exists once the height is 400, so the new height must forget the old inked
  // area along with the pixels.
  o.put(1, 470, Ink::White);
  o.setHeight(400);
  EXPECT_TRUE(o.empty());
  EXPECT_EQ(o.height(), 400);
  EXPECT_EQ(count(o, Ink::None), kScreenWidth * 400);
}

TEST(ComposeOverlay, EachTargetPixelTakesTheInkOfTheLayerPixelItShows) {
  for (const int height : {kScreenHeight, 400}) {
    Overlay o(height);
    std::mt19937 random(3);
    for (int i = 0; i < 300; ++i) {
      o.put(static_cast<int>(random() % 600) + 20, static_cast<int>(random() % 200) + 100,
            random() % 2 ? Ink::White : Ink::Black);
    }
    // The random ink stays within columns 20..619 and rows 100..299; these two corners test the
    // first and last pixel of the layer as well.
    o.put(0, 0, Ink::White);
    o.put(639, height - 1, Ink::Black);
    struct Case {
      int w, h;
      PictureRect at;
    } cases[] = {
        {640, height, {0, 0, 640, height}},                     // 1x
        {1920, 1080, {320, 60, 1280, height * 2}},              // 2x, centred
        {1366, 768, {171, 0, 1024, height * 1024 / 640}},       // the sharp fit, not a whole factor
        {1920, 1080, {240, 0, 1440, 1080 * height / 480}},      // 2.25x
        {700, 500, {-300, -200, 1280, height * 2}},             // partly outside the target
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " at " + std::to_string(c.at.x) + "," +
                   std::to_string(c.at.y) + " " + std::to_string(c.at.w) + "x" + std::to_string(c.at.h));
      const int pitch = c.w + 3;
      std::vector<std::uint32_t> pixels(static_cast<std::size_t>(pitch) * c.h, 0x12345678u);
      const Band band = composeOverlay(o, PixelRows{reinterpret_cast<std::uint8_t*>(pixels.data()), pitch * 4, c.w, c.h}, c.at);
      for (int y = 0; y < c.h; ++y) {
        for (int x = 0; x < pitch; ++x) {
          std::uint32_t expected = 0x12345678u;
          const int dx = x - c.at.x, dy = y - c.at.y;
          if (x < c.w && dx >= 0 && dy >= 0 && dx < c.at.w && dy < c.at.h) {
            // Division rounds down, so at 1024 wide the columns 0 and 1 show layer column 0,
            // columns 2 and 3 show 1, and column 4 alone shows 2.
            const Ink ink = o.at(dx * kScreenWidth / c.at.w, dy * height / c.at.h);
            if (ink != Ink::None) {
              expected = inkColour(ink);
              // The band has to cover each row that received ink, since it tells the caller which
              // rows were written; it may be larger than that.
              ASSERT_TRUE(y >= band.y && y < band.y + band.height) << "row " << y << " outside the band";
            }
          }
          ASSERT_EQ(pixels[static_cast<std::size_t>(y) * pitch + x], expected) << "x " << x << ", y " << y;
        }
      }
    }
  }
}

// The layer held text before it was cleared, so leftover ink or a stale inked area would show up
// as a changed pixel or a band with height.
TEST(ComposeOverlay, AnEmptyLayerTouchesNothing) {
  Overlay o;
  o.text(10, 10, "gone");
  o.clear();
  std::vector<std::uint32_t> pixels(640 * 480, 7u);
  const Band band = composeOverlay(o, PixelRows{reinterpret_cast<std::uint8_t*>(pixels.data()), 640 * 4, 640, 480}, {});
  EXPECT_EQ(band.height, 0);
  EXPECT_EQ(pixels, std::vector<std::uint32_t>(640 * 480, 7u));
}

}  // namespace
}  // namespace vortaki
