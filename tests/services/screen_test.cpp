// The graphics screen: the exact pixels of lines, boxes, circles and fills,
// image capture and put with its fit test, the palette, the mode switch,
// the Xor-undo rule for pictures.
#include "services/screen.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <set>
#include <utility>

#include "host/headless/headless_host.h"
#include "seam/pacing_costs.h"
#include "services/game_error.h"
#include "tests/support/error_code.h"

namespace vortaki {
namespace {

using Points = std::set<std::pair<int, int>>;

// Draws on a screen in 640 by 480 graphics mode and compares what is read back with hand-worked
// pixel sets, formulas or an earlier copy of the frame. Each test gets a fresh host and screen
// from the fixture: pixelsOf gathers the points of one colour, frame copies the whole picture, and
// errorCode turns a failed call into its number. Pictures for puts come from makeImage, which
// clears the screen, so it runs before paintPattern lays down a background. The host's emulated
// clock shows the cost charged for an operation.
class ScreenTest : public ::testing::Test {
 protected:
  void SetUp() override { screen.setMode(ScreenMode::Graphics640x480); }

  // Reads back the whole screen, so a stray point anywhere fails a comparison; a test first clears
  // the screen or picks an unused colour to keep older drawing out of the set.
  Points pixelsOf(int colour) const {
    Points out;
    for (int y = 0; y < kScreenHeight; ++y)
      for (int x = 0; x < kScreenWidth; ++x)
        if (screen.pixel(x, y) == colour) out.insert({x, y});
    return out;
  }
  std::unique_ptr<Frame> frame() const {
    auto f = std::make_unique<Frame>();
    screen.copyFrame(*f);
    return f;
  }
  // A recognisable picture under the operations being tested.
  void paintPattern() {
    // 69 lines from the left edge to the mirrored height on the right, coloured y % 16: y = 7
    // gives 7, y = 21 gives 5 and y = 112 gives black.
    for (int y = 0; y < kScreenHeight; y += 7) screen.drawLine(0, static_cast<float>(y), 639, static_cast<float>(479 - y), y % 16);
  }
  ImageStore makeImage(int w, int h) {
    // Colours run from 1 to 15 and never 0, so each image pixel shows on black: (0, 0) gets 1 and
    // (40, 40) gets (120 + 40) % 15 + 1 = 11. The image must fit on the screen to be captured.
    for (int j = 0; j < h; ++j)
      for (int i = 0; i < w; ++i) screen.setPixel(static_cast<float>(i), static_cast<float>(j), (i * 3 + j) % 15 + 1);
    ImageStore store = screen.createImageStore(ImageStore::bytesNeeded(w, h));
    screen.captureImage(0, 0, static_cast<float>(w - 1), static_cast<float>(h - 1), store);
    screen.clearScreen();
    return store;
  }
  template <typename F>
  static int errorCode(F&& f) { return testing::ErrorCodeOf(f); }

  HeadlessHost host;
  Screen screen{host};
};

struct LineCase {
  int x1, y1, x2, y2;
  Points expected;
};

// The expected sets step the shorter axis at a quarter pixel, not a half: for (0,0)-(8,3) the
// exact y is 0.375, 1.5 and 2.25 at x = 1, 4 and 6, the first columns at or past 0.25, 1.25 and
// 2.25. Giving the ends in the other order must not shift these steps.
TEST_F(ScreenTest, LinesSetTheSamePixelsInEitherOrder) {
  const LineCase cases[] = {
      {0, 0, 4, 1, {{0, 0}, {1, 1}, {2, 1}, {3, 1}, {4, 1}}},
      {0, 0, 8, 3, {{0, 0}, {1, 1}, {2, 1}, {3, 1}, {4, 2}, {5, 2}, {6, 3}, {7, 3}, {8, 3}}},
      {0, 0, 1, 4, {{0, 0}, {1, 1}, {1, 2}, {1, 3}, {1, 4}}},
      {10, 20, 13, 17, {{10, 20}, {11, 19}, {12, 18}, {13, 17}}},
      {5, 5, 5, 5, {{5, 5}}},
      {7, 9, 7, 6, {{7, 6}, {7, 7}, {7, 8}, {7, 9}}},
  };
  for (const auto& c : cases) {
    for (const bool reversed : {false, true}) {
      screen.clearScreen();
      if (reversed) {
        screen.drawLine(static_cast<float>(c.x2), static_cast<float>(c.y2), static_cast<float>(c.x1), static_cast<float>(c.y1), 9);
      } else {
        screen.drawLine(static_cast<float>(c.x1), static_cast<float>(c.y1), static_cast<float>(c.x2), static_cast<float>(c.y2), 9);
      }
      EXPECT_EQ(pixelsOf(9), c.expected) << "(" << c.x1 << "," << c.y1 << ")-(" << c.x2 << "," << c.y2 << ") reversed=" << reversed;
    }
  }
  screen.clearScreen();
  screen.drawLine(30, 30, 10, 30, 9);
  Points row;
  for (int x = 10; x <= 30; ++x) row.insert({x, 30});
  EXPECT_EQ(pixelsOf(9), row);
}

TEST_F(ScreenTest, ClippedLinesStartFromTheirCutEndpoints) {
  screen.drawLine(360, 480, 360, 440, 14);
  Points column;
  for (int y = 440; y <= 479; ++y) column.insert({360, y});
  EXPECT_EQ(pixelsOf(14), column);

  // The cannon from below the screen: the start is cut at y = 479 with the
  // half-pixel offset rounded away from zero, then rasterised from there.
  struct Case {
    float aimX;
    Points expected;
  };
  // At y = 479 the line to 365 has reached x = 360.5 and is cut to 361, while the line to 355 is
  // at 359.5 and is cut to 359. Both sets then step as if walked from the end with the smaller x:
  // the cut start in the first case, the aim point in the second.
  const Case cannon[] = {
      {365, {{361, 479}, {362, 478}, {362, 477}, {363, 476}, {363, 475}, {363, 474}, {364, 473}, {364, 472}, {365, 471}, {365, 470}}},
      {355, {{355, 470}, {356, 471}, {356, 472}, {357, 473}, {357, 474}, {357, 475}, {358, 476}, {358, 477}, {359, 478}, {359, 479}}},
  };
  for (const auto& c : cannon) {
    screen.clearScreen();
    screen.drawLine(360, 480, c.aimX, 470, 14);
    EXPECT_EQ(pixelsOf(14), c.expected) << c.aimX;
  }

  // The far end cut at x = 639: the step comes a quarter of the cut line in
  // (x = 235), not a quarter of the line as given (x = 250).
  screen.clearScreen();
  screen.drawLine(100, 100, 700, 101, 14);
  Points cut;
  // The cut end lies at about y = 100.9, which rounds to 101. From 100 to 639 is a run of 539; a
  // quarter of it is 134.75, so x = 100 + 135 = 235 is the first column on the lower row.
  for (int x = 100; x <= 639; ++x) cut.insert({x, x < 235 ? 100 : 101});
  EXPECT_EQ(pixelsOf(14), cut);

  // Wholly off the screen, and across it from far outside the 16-bit range.
  screen.clearScreen();
  screen.drawLine(-5, -5, -1, 100, 3);
  screen.drawLine(700, 0, 650, 479, 3);
  EXPECT_TRUE(pixelsOf(3).empty());
  screen.drawLine(-1e9f, 5, 1e9f, 5, 3);
  EXPECT_EQ(pixelsOf(3).size(), 640u);
  screen.drawLine(std::numeric_limits<float>::quiet_NaN(), 0, 3, 0, 3);
}

TEST_F(ScreenTest, BoxSidesAreClippedOneByOne) {
  // The playfield frame: its bottom side at y = 480 is off the screen.
  screen.drawBox(219, 39, 501, 480, 7);
  for (int x = 220; x <= 500; ++x) {
    EXPECT_EQ(screen.pixel(x, 479), 0) << x;
    EXPECT_EQ(screen.pixel(x, 39), 7) << x;
  }
  for (int y = 39; y <= 479; ++y) {
    EXPECT_EQ(screen.pixel(219, y), 7) << y;
    EXPECT_EQ(screen.pixel(501, y), 7) << y;
  }
  // The top is 501 - 219 + 1 = 283 pixels; each side has the 441 rows from 39 to 479, less the
  // corner already counted in the top.
  EXPECT_EQ(pixelsOf(7).size(), 283u + 2 * 440);

  // Corners in the other order give the same outline.
  screen.clearScreen();
  screen.drawBox(501, 480, 219, 39, 7);
  EXPECT_EQ(pixelsOf(7).size(), 283u + 2 * 440);
}

TEST_F(ScreenTest, FilledBoxesAreClampedToTheScreen) {
  // The corners come in reverse order and one is off the screen: x 0 to 5 and y 0 to 3 remain, 24
  // pixels.
  screen.fillBox(5, 3, -10, -10, 6);
  Points expected;
  for (int y = 0; y <= 3; ++y)
    for (int x = 0; x <= 5; ++x) expected.insert({x, y});
  EXPECT_EQ(pixelsOf(6), expected);
  screen.fillBox(630, 470, 2000, 2000, 6);
  EXPECT_EQ(pixelsOf(6).size(), expected.size() + 100);
}

TEST_F(ScreenTest, CirclesFollowTheMidpointRule) {
  struct Case {
    float radius;
    std::size_t count;
  };
  // Mirrored points that coincide are one pixel in the set, so radius 0 gives 1 and radius 1 gives
  // 4; radius 2 gives 4 points on the axes and 8 others.
  for (const Case c : {Case{0, 1}, Case{1, 4}, Case{2, 12}, Case{10, 56}, Case{20, 112}}) {
    SCOPED_TRACE(::testing::Message() << "radius " << c.radius);
    screen.clearScreen();
    screen.drawCircle(100, 100, c.radius, 5);
    const Points set = pixelsOf(5);
    EXPECT_EQ(set.size(), c.count);
    const int r = static_cast<int>(c.radius);
    int minX = 9999, maxX = -1, minY = 9999, maxY = -1;
    for (const auto& [x, y] : set) {
      minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y), maxY = std::max(maxY, y);
    }
    EXPECT_EQ(minX, 100 - r);
    EXPECT_EQ(maxX, 100 + r);
    EXPECT_EQ(minY, 100 - r);
    EXPECT_EQ(maxY, 100 + r);
  }

  screen.clearScreen();
  screen.drawCircle(10, 10, 1, 5);
  EXPECT_EQ(pixelsOf(5), (Points{{9, 10}, {11, 10}, {10, 9}, {10, 11}}));

  screen.clearScreen();
  screen.drawCircle(10, 10, 2, 5);
  EXPECT_EQ(pixelsOf(5), (Points{{8, 10}, {12, 10}, {10, 8}, {10, 12}, {8, 9}, {8, 11}, {12, 9}, {12, 11},
                                 {9, 8}, {11, 8}, {9, 12}, {11, 12}}));

  screen.clearScreen();
  screen.drawCircle(20, 20, 20, 5);
  EXPECT_EQ(screen.pixel(0, 20), 5);
  EXPECT_EQ(screen.pixel(40, 20), 5);
  EXPECT_EQ(screen.pixel(20, 0), 5);
  EXPECT_EQ(screen.pixel(20, 40), 5);

  // Clipped at the edge without an error; a centre far away draws nothing.
  screen.clearScreen();
  screen.drawCircle(0, 0, 10, 5);
  EXPECT_EQ(screen.pixel(10, 0), 5);
  screen.drawCircle(-30000, 5, 10, 6);
  EXPECT_TRUE(pixelsOf(6).empty());

  EXPECT_EQ(errorCode([&] { screen.drawCircle(50, 50, -1, 5); }), kIllegalFunctionCall);
}

TEST_F(ScreenTest, FloodFillFillsExactlyInsideAnOutline) {
  screen.drawCircle(100, 100, 10, 4);
  // A lone pixel of the paint colour far outside; it accounts for the + 1 in the total below.
  screen.setPixel(300, 300, 4);
  screen.floodFill(100, 100, 4);
  int inside = 0;
  for (int y = 85; y <= 115; ++y) {
    for (int x = 85; x <= 115; ++x) {
      const int d2 = (x - 100) * (x - 100) + (y - 100) * (y - 100);
      // Only points clearly inside (closer than 9) or clearly outside (nearly 12 away or more) are
      // tested one by one; the ring between holds the outline and its rounding.
      if (d2 < 81) {
        EXPECT_EQ(screen.pixel(x, y), 4) << x << "," << y;
      } else if (d2 > 121 + 20) {
        EXPECT_EQ(screen.pixel(x, y), 0) << x << "," << y;
      }
      inside += screen.pixel(x, y) == 4;
    }
  }
  EXPECT_EQ(pixelsOf(4).size(), static_cast<std::size_t>(inside) + 1);  // nothing leaked out

  // Seeded on a border pixel, or off the screen: nothing happens.
  screen.clearScreen();
  screen.drawCircle(100, 100, 10, 4);
  const auto before = frame();
  screen.floodFill(110, 100, 4);
  screen.floodFill(-1, 100, 4);
  screen.floodFill(100, 480, 4);
  EXPECT_EQ(frame()->pixels, before->pixels);
}

TEST_F(ScreenTest, FloodFillWithAnotherBorderEnds) {
  // Paint pixels already inside the region must not make the fill loop.
  screen.drawBox(10, 10, 30, 30, 4);
  // The line leaves rows 11 and 29 open, so the region on its far side can still be reached.
  screen.drawLine(15, 12, 15, 28, 2);
  screen.setPixel(20, 20, 2);
  screen.floodFill(12, 12, 2, 4);
  // Between borders at 10 and 30 lie columns and rows 11 to 29, 19 of each; the border itself has
  // 4 * 20 = 80 pixels.
  EXPECT_EQ(pixelsOf(2).size(), 19u * 19u);
  EXPECT_EQ(screen.pixel(9, 20), 0);
  EXPECT_EQ(pixelsOf(4).size(), 80u);
}

TEST_F(ScreenTest, PutFitsOnlyWhollyOnTheScreen) {
  ImageStore alien = makeImage(41, 41);
  paintPattern();
  // 599 + 40 = 639 and 439 + 40 = 479: the last place where a 41 by 41 image fits.
  screen.putImage(599, 439, alien, PutAction::Pset);
  EXPECT_EQ(screen.pixel(639, 479), alien.at(40, 40));
  EXPECT_EQ(screen.pixel(599, 439), alien.at(0, 0));

  const auto before = frame();
  for (const auto& [x, y] : {std::pair{600.f, 439.f}, {-1.f, 0.f}, {0.f, -1.f}, {599.f, 440.f}}) {
    EXPECT_EQ(errorCode([&, x = x, y = y] { screen.putImage(x, y, alien, PutAction::Pset); }), kIllegalFunctionCall) << x << "," << y;
  }
  EXPECT_EQ(frame()->pixels, before->pixels);
}

TEST_F(ScreenTest, PutActionsCombineEachPixel) {
  screen.fillBox(0, 0, 0, 0, 0b0110);
  ImageStore one = screen.createImageStore(8);
  screen.captureImage(0, 0, 0, 0, one);
  struct Case {
    const char* name;
    PutAction action;
    int expected;
  };
  // Each case combines 1010 on the screen with 0110 in the image; Preset writes the image
  // inverted, 1001, and like Pset ignores the screen.
  for (const Case c : {Case{"Or", PutAction::Or, 0b1110}, Case{"And", PutAction::And, 0b0010},
                       Case{"Preset", PutAction::Preset, 0b1001}, Case{"Pset", PutAction::Pset, 0b0110},
                       Case{"Xor", PutAction::Xor, 0b1100}}) {
    screen.setPixel(5, 5, 0b1010);
    screen.putImage(5, 5, one, c.action);
    EXPECT_EQ(screen.pixel(5, 5), c.expected) << c.name;
  }
}

// Puts work on many pixels at once and end a row with a piece that overlaps
// the one before: every width around those pieces' sizes, every action,
// against the pixel-by-pixel rule, and nothing beside the image touched.
TEST_F(ScreenTest, PutsOfEveryWidthCombineEachPixelOnce) {
  struct Action {
    PutAction action;
    int (*rule)(int screen, int image);
  };
  const Action actions[] = {{PutAction::Or, [](int s, int i) { return s | i; }},
                            {PutAction::And, [](int s, int i) { return s & i; }},
                            {PutAction::Preset, [](int, int i) { return 15 - i; }},
                            {PutAction::Pset, [](int, int i) { return i; }},
                            {PutAction::Xor, [](int s, int i) { return s ^ i; }}};
  for (const int w : {1, 7, 8, 9, 15, 16, 17, 23, 24, 25, 31, 32, 33, 41, 47, 48, 49, 640}) {
    const ImageStore image = makeImage(w, 3);
    for (const Action& a : actions) {
      paintPattern();
      // Taken after painting, since the pattern lines do not cover everything the previous action
      // left; the rule needs the pixels as they stand just before the put.
      const auto before = frame();
      screen.putImage(0, 100, image, a.action);
      // Rows 99 and 103 lie just above and below the image's three rows and must stay as they
      // were.
      for (int y = 99; y <= 103; ++y) {
        for (int x = 0; x < kScreenWidth; ++x) {
          const int old = before->pixels[static_cast<std::size_t>(y) * kScreenWidth + x];
          const bool inside = x < w && y >= 100 && y < 103;
          ASSERT_EQ(screen.pixel(x, y), inside ? a.rule(old, image.at(x, y - 100)) : old)
              << "width " << w << ", action " << static_cast<int>(a.action) << ", at " << x << "," << y;
        }
      }
    }
  }
}

TEST_F(ScreenTest, XorTwiceRestoresAndHoldsTheFrame) {
  ImageStore alien = makeImage(41, 41);
  // Same pixels as alien in a different store, to show that an undo is recognised by the store and
  // not by the picture.
  ImageStore other = makeImage(41, 41);
  paintPattern();
  const auto before = frame();

  screen.putImage(200, 100, alien, PutAction::Xor);
  EXPECT_FALSE(screen.frameHeld());
  EXPECT_NE(frame()->pixels, before->pixels);
  screen.putImage(200, 100, alien, PutAction::Xor);
  EXPECT_EQ(frame()->pixels, before->pixels);
  // The picture has just been removed, and the hold lasts until something else is drawn; the
  // headless host takes no pictures meanwhile.
  EXPECT_TRUE(screen.frameHeld());

  // A third put draws again; any other drawing releases the hold.
  screen.putImage(200, 100, alien, PutAction::Xor);
  EXPECT_FALSE(screen.frameHeld());
  screen.putImage(200, 100, alien, PutAction::Xor);
  EXPECT_TRUE(screen.frameHeld());
  screen.setPixel(1, 1, 3);
  EXPECT_FALSE(screen.frameHeld());

  // Not an undo: another store, another place, or something drawn between.
  screen.putImage(200, 100, alien, PutAction::Xor);
  screen.putImage(200, 100, other, PutAction::Xor);
  EXPECT_FALSE(screen.frameHeld());
  screen.putImage(200, 100, alien, PutAction::Xor);
  screen.putImage(201, 100, alien, PutAction::Xor);
  EXPECT_FALSE(screen.frameHeld());
  screen.putImage(300, 100, alien, PutAction::Xor);
  // A palette change counts as something between the two puts even though it touches no pixel.
  screen.setPaletteEntry(3, 0);
  screen.putImage(300, 100, alien, PutAction::Xor);
  EXPECT_FALSE(screen.frameHeld());

  // A fractional corner rounds halves to even.
  screen.putImage(280.5f, 10, alien, PutAction::Xor);
  screen.putImage(280.0f, 10, alien, PutAction::Xor);
  EXPECT_TRUE(screen.frameHeld());
  screen.putImage(281.5f, 10, alien, PutAction::Xor);
  screen.putImage(282.0f, 10, alien, PutAction::Xor);
  EXPECT_TRUE(screen.frameHeld());
}

TEST_F(ScreenTest, FractionalCoordinatesRoundHalvesToEven) {
  ImageStore dot = makeImage(1, 1);
  screen.putImage(280.5f, 0, dot, PutAction::Pset);
  screen.putImage(281.5f, 0, dot, PutAction::Pset);
  EXPECT_EQ(pixelsOf(dot.at(0, 0)), (Points{{280, 0}, {282, 0}}));
  screen.setPixel(-0.5f, 2.5f, 9);
  EXPECT_EQ(screen.pixel(0, 2), 9);
}

TEST_F(ScreenTest, CaptureOrdersItsCornersAndChecksTheCapacity) {
  paintPattern();
  // Exactly the size for (281 - 54 + 1) by (59 - 13 + 1) = 228 by 47 pixels: 4 + 4 * 29 * 47 =
  // 5456.
  ImageStore a = screen.createImageStore(5456);
  ImageStore b = screen.createImageStore(5456);
  screen.captureImage(281, 59, 54, 13, a);
  screen.captureImage(54, 13, 281, 59, b);
  ASSERT_EQ(a.width(), 228);
  ASSERT_EQ(a.height(), 47);
  ASSERT_EQ(b.width(), 228);
  for (int j = 0; j < 47; ++j)
    for (int i = 0; i < 228; ++i) {
      ASSERT_EQ(a.at(i, j), screen.pixel(54 + i, 13 + j));
      ASSERT_EQ(b.at(i, j), a.at(i, j));
    }

  // These sizes fit 4 + 4 * h * (w / 8 rounded up): for 41 by 41, 4 + 4 * 41 * 6 = 988.
  EXPECT_EQ(ImageStore::bytesNeeded(41, 41), 988);
  EXPECT_EQ(ImageStore::bytesNeeded(21, 21), 256);
  EXPECT_EQ(ImageStore::bytesNeeded(161, 141), 11848);
  ImageStore small = screen.createImageStore(987);
  EXPECT_EQ(errorCode([&] { screen.captureImage(0, 0, 40, 40, small); }), kIllegalFunctionCall);
  EXPECT_FALSE(small.holdsImage());
  EXPECT_EQ(errorCode([&] { screen.captureImage(0, 0, 40, 40, a); }), 0);  // a larger store takes a smaller image
  EXPECT_EQ(a.width(), 41);

  screen.releaseImage(a);
  EXPECT_FALSE(a.holdsImage());
  // The store has ample room for 11 by 11, so the refusal comes from the corner at x = -1.
  EXPECT_EQ(errorCode([&] { screen.captureImage(-1, 0, 10, 10, b); }), kIllegalFunctionCall);
}

TEST_F(ScreenTest, PaletteEntriesAndTheirFailures) {
  screen.setPaletteEntry(5, 55);
  EXPECT_EQ(screen.paletteEntry(5), (Rgb6{55, 0, 0}));
  // Red is the low byte, green the next and blue the third.
  screen.setPaletteEntry(6, 1 + 256 * 2 + 65536 * 63);
  EXPECT_EQ(screen.paletteEntry(6), (Rgb6{1, 2, 63}));
  // -1 is accepted and leaves the entry alone, unlike -2 in the table below.
  screen.setPaletteEntry(5, -1);
  EXPECT_EQ(screen.paletteEntry(5), (Rgb6{55, 0, 0}));

  // Each part may be at most 63: the second value has a valid green but a blue of 64, and 1 << 24
  // has all three parts 0 with a bit set above them.
  for (const auto& [attribute, value] : {std::pair{5, 64}, {5, 63 * 256 + 64 * 65536}, {5, 1 << 24}, {5, -2}, {16, 0}, {-1, 0}}) {
    EXPECT_EQ(errorCode([&, attribute = attribute, value = value] { screen.setPaletteEntry(attribute, value); }), kIllegalFunctionCall) << attribute << " " << value;
  }
  EXPECT_EQ(screen.paletteEntry(5), (Rgb6{55, 0, 0}));

  screen.restorePalette();
  for (int a = 0; a < 16; ++a) EXPECT_EQ(screen.paletteEntry(a), Screen::defaultColour(a));
  EXPECT_EQ(screen.paletteEntry(5), (Rgb6{42, 0, 42}));
}

TEST_F(ScreenTest, ReselectingTheModeChangesNothing) {
  paintPattern();
  screen.setPaletteEntry(3, 0);
  screen.cursor() = TextCursor{12, 40, 4};
  const auto before = frame();
  screen.setMode(ScreenMode::Graphics640x480);
  EXPECT_EQ(frame()->pixels, before->pixels);
  EXPECT_EQ(screen.paletteEntry(3), (Rgb6{0, 0, 0}));
  EXPECT_EQ(screen.cursor().row, 12);
  EXPECT_EQ(screen.cursor().column, 40);
  EXPECT_EQ(screen.cursor().colour, 4);

  // A real switch clears, restores the palette and resets the cursor.
  screen.setMode(ScreenMode::Text80x25);
  // The cursor colour after a switch depends on the mode entered: 7 for text, 15 for graphics.
  EXPECT_EQ(screen.cursor().colour, 7);
  screen.setMode(ScreenMode::Graphics640x480);
  EXPECT_TRUE(pixelsOf(0).size() == static_cast<std::size_t>(kScreenWidth) * kScreenHeight);
  EXPECT_EQ(screen.paletteEntry(3), Screen::defaultColour(3));
  EXPECT_EQ(screen.cursor().row, 1);
  EXPECT_EQ(screen.cursor().column, 1);
  EXPECT_EQ(screen.cursor().colour, 15);
}

TEST_F(ScreenTest, ClearScreenKeepsPaletteAndColour) {
  paintPattern();
  screen.setPaletteEntry(1, 0);
  screen.cursor() = TextCursor{5, 6, 9};
  screen.clearScreen();
  EXPECT_EQ(pixelsOf(0).size(), static_cast<std::size_t>(kScreenWidth) * kScreenHeight);
  EXPECT_EQ(screen.paletteEntry(1), (Rgb6{0, 0, 0}));
  EXPECT_EQ(screen.cursor().row, 1);
  EXPECT_EQ(screen.cursor().column, 1);
  EXPECT_EQ(screen.cursor().colour, 9);
}

TEST_F(ScreenTest, OperationsChargeTheWorkDone) {
  Nanos t = host.now();
  screen.fillBox(0, 0, 9, 9, 1);
  EXPECT_EQ(host.now() - t, pacing::kServiceCall + 100 * pacing::kPixelFill);
  ImageStore image = makeImage(3, 2);
  // Read again because makeImage draws and so moves the clock itself.
  t = host.now();
  screen.putImage(0, 0, image, PutAction::Xor);
  EXPECT_EQ(host.now() - t, pacing::kServiceCall + 6 * pacing::kPixelPut);
  t = host.now();
  // Of columns -10 to 4 only 0 to 4 are on the screen, and just those 5 are charged.
  screen.drawLine(-10, 0, 4, 0, 1);
  EXPECT_EQ(host.now() - t, pacing::kServiceCall + 5 * pacing::kPixelSet);
}

}  // namespace
}  // namespace vortaki
