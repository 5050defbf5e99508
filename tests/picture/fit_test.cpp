// The picture's fit in a window or a screen, and the sharp scaler against
// the rule worked step by step with the enlarged picture in memory.
#include "host/picture/fit.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "host/picture/sharp_scaler.h"

namespace vortaki {
namespace {

// Checks how a picture is placed in a window, how the sharp scaler draws it at factors that are
// not whole, and how both join with black around the picture. Placement is held to a table of
// known windows, then to general rules over a sweep of sizes. The drawing tests paint into buffers
// prefilled with 0x12345678 that have spare columns on the right, so a stray write shows as a lost
// marker. Pictures are stripes or seeded random numbers, so a failure repeats on the next run.
std::string name(int w, int h, int height) {
  return std::to_string(w) + "x" + std::to_string(h) + ", picture height " + std::to_string(height);
}

// A fixed of 0 leaves the choice to fitPicture; another number asks for that whole factor. An
// expected scale of 0 stands for the sharp fit, where the rectangle alone gives the size. The
// trailing true marks the cases where the asked factor was too large and a smaller one was taken.
TEST(Fit, WholeFactorWhenItFillsMostOfTheScreenElseTheSharpFit) {
  struct Case {
    int w, h, height, fixed;
    Fit expected;
  } cases[] = {
      {640, 480, 480, 0, {{0, 0, 640, 480}, 1}},
      {1280, 960, 480, 0, {{0, 0, 1280, 960}, 2}},
      {1920, 1080, 480, 0, {{320, 60, 1280, 960}, 2}},     // 89 % of the height
      {3840, 2160, 480, 0, {{640, 120, 2560, 1920}, 4}},
      {1366, 768, 480, 0, {{171, 0, 1024, 768}, 0}},       // 1x would be 62 %
      {1440, 900, 480, 0, {{120, 0, 1200, 900}, 0}},
      {1600, 900, 480, 0, {{200, 0, 1200, 900}, 0}},
      {1280, 800, 480, 0, {{106, 0, 1067, 800}, 0}},       // 1066.7 rounds up
      {1920, 1080, 400, 0, {{96, 0, 1728, 1080}, 0}},      // the farewell page: 2x is 74 %
      {800, 1280, 480, 0, {{0, 340, 800, 600}, 0}},        // a tall window: the width limits
      {600, 470, 480, 0, {{0, 10, 600, 450}, 0}},          // smaller than the picture: brought down
      {1920, 1080, 480, 3, {{320, 60, 1280, 960}, 2, true}},  // 3x does not fit: 2x, said so
      {1920, 1080, 480, 1, {{640, 300, 640, 480}, 1}},
      {1366, 768, 480, 2, {{363, 144, 640, 480}, 1, true}},
      {600, 400, 480, 1, {{-20, -40, 640, 480}, 1}},       // a fixed 1x is cut, never shrunk
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(name(c.w, c.h, c.height) + ", scale " + std::to_string(c.fixed));
    const Fit fit = fitPicture(c.w, c.h, c.height, c.fixed);
    EXPECT_EQ(fit.scale, c.expected.scale);
    EXPECT_EQ(fit.reduced, c.expected.reduced);
    // Compared as vectors so that a failure prints all four numbers of the rectangle at once.
    EXPECT_EQ((std::vector<int>{fit.rect.x, fit.rect.y, fit.rect.w, fit.rect.h}),
              (std::vector<int>{c.expected.rect.x, c.expected.rect.y, c.expected.rect.w, c.expected.rect.h}));
  }
}

// The odd steps 37 and 29 bring up widths and heights of both parities. Where the spare space is
// odd the two margins cannot be equal, so they may differ by one pixel.
TEST(Fit, EverySizeIsCentredKeepsTheShapeAndFillsOneSide) {
  for (const int height : {480, 400}) {
    for (int w = 640; w <= 4000; w += 37) {
      for (int h = 480; h <= 2400; h += 29) {
        const Fit fit = fitPicture(w, h, height);
        const PictureRect& r = fit.rect;
        ASSERT_TRUE(r.x >= 0 && r.y >= 0 && r.x + r.w <= w && r.y + r.h <= h) << name(w, h, height);
        ASSERT_LE(std::abs((w - r.w - r.x) - r.x), 1) << name(w, h, height);
        ASSERT_LE(std::abs((h - r.h - r.y) - r.y), 1) << name(w, h, height);
        // The shape: within one pixel of 640 : height.
        ASSERT_LE(std::abs(static_cast<long>(r.w) * height - static_cast<long>(r.h) * kScreenWidth), kScreenWidth)
            << name(w, h, height);
        if (fit.scale > 0) {
          ASSERT_EQ(r.w, kScreenWidth * fit.scale);
          // A whole factor must reach 85 % of the largest height that fits. At 1920x1080 that is
          // min(1080, 1440) = 1080, so the limit is 918: a picture of 480 rows at 2x has 960 and
          // passes, one of 400 rows would have 800 and fail here. The added 1 leaves room for
          // rounding.
          ASSERT_GE(r.h + 1, 0.85 * std::min(h, w * height / kScreenWidth)) << name(w, h, height);
        } else {
          ASSERT_TRUE(r.w == w || r.h == h) << name(w, h, height);
        }
      }
    }
  }
}

// The picture refers to the attributes held beside it, so the vector has to stay alive and keep
// its size for as long as the picture is drawn from.
struct TestPicture {
  std::vector<std::uint8_t> attributes;
  Picture picture;
  explicit TestPicture(int height, unsigned seed) : attributes(static_cast<std::size_t>(kScreenWidth) * height) {
    std::mt19937 random(seed);
    for (std::uint8_t& a : attributes) a = static_cast<std::uint8_t>(random());  // junk in the high nibble too
    picture = {attributes.data(), height, {}};
    for (std::uint32_t& c : picture.colours) c = static_cast<std::uint32_t>(random());
  }
};

// A drawing surface whose rows are 5 pixels longer in memory than they are wide. The pitch counts
// pixels here, while rows() hands it on in bytes, hence the factor 4. at() can also read the spare
// columns, from w up to pitch - 1.
struct Target {
  int w, h, pitch;
  std::vector<std::uint32_t> pixels;
  // Members are initialised in the order they are declared, so pitch must stay ahead of pixels,
  // whose size is worked out from it.
  Target(int width, int height) : w(width), h(height), pitch(width + 5), pixels(static_cast<std::size_t>(pitch) * height, 0x12345678u) {}
  PixelRows rows() { return {reinterpret_cast<std::uint8_t*>(pixels.data()), pitch * 4, w, h}; }
  std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * pitch + x]; }
};

TEST(SharpScaler, GivesWhatTheRuleGivesStepByStep) {
  struct Case {
    int w, h, height;
    PictureRect at;
  } cases[] = {
      {1366, 768, 480, {171, 0, 1024, 768}},
      {1440, 900, 480, {120, 0, 1200, 900}},
      {1280, 800, 480, {106, 0, 1067, 800}},
      {1920, 1080, 400, {96, 0, 1728, 1080}},
      {600, 470, 480, {0, 10, 600, 450}},
      {900, 700, 480, {-100, -50, 1100, 825}},  // partly outside the target: clipped
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(name(c.w, c.h, c.height));
    const TestPicture p(c.height, static_cast<unsigned>(c.w));
    Target fast(c.w, c.h), plain(c.w, c.h);
    SharpScaler scaler;
    scaler.draw(p.picture, fast.rows(), c.at);
    drawSharpPlain(p.picture, plain.rows(), c.at);
    // Whole buffers are compared, so the spare columns and the area round the picture must also
    // match, not just the picture itself.
    ASSERT_EQ(fast.pixels, plain.pixels);
  }
}

// Along a line of the output: runs of one colour with at most one blended
// pixel between two, the inner runs all within a pixel of the same length.
void expectSharpLine(const std::vector<std::uint32_t>& line) {
  int blended = 0, shortest = INT32_MAX, longest = 0, run = 0;
  for (std::size_t i = 0; i < line.size(); ++i) {
    // In a black and white picture the low byte is enough: 0 is black, 0xFF is white and anything
    // between is a blend.
    const std::uint32_t c = line[i] & 0xFF;
    if (c != 0 && c != 0xFF) ++blended;
    if (i > 0 && line[i] == line[i - 1]) {
      ++run;
      continue;
    }
    // Measures a run when the next colour begins, leaving out those at the two ends of the line.
    // In A A B C C the first run has i = 2 and run = 2 and is skipped, B is measured as 1, and the
    // last run meets no change after it. A blended pixel counts as a run too.
    if (run > 0 && i > static_cast<std::size_t>(run)) shortest = std::min(shortest, run), longest = std::max(longest, run);
    run = 1;
  }
  EXPECT_LE(blended, kScreenWidth - 1);  // at most one per seam
  EXPECT_LE(longest - shortest, 1);
}

TEST(SharpScaler, BlendsOnlyAtTheSeamsSoEveryPixelKeepsItsSize) {
  // One-pixel stripes of black and white: the hardest picture to keep sharp.
  for (const bool across : {true, false}) {
    std::vector<std::uint8_t> attributes(static_cast<std::size_t>(kScreenWidth) * kScreenHeight);
    for (int y = 0; y < kScreenHeight; ++y)
      for (int x = 0; x < kScreenWidth; ++x)
        attributes[static_cast<std::size_t>(y) * kScreenWidth + x] = (across ? x : y) % 2 ? 15 : 0;
    Picture picture{attributes.data(), kScreenHeight, {}};
    picture.colours[0] = 0xFF000000u;
    picture.colours[15] = 0xFFFFFFFFu;
    // Factors of 1.6, 1.875 and 2.7, the same both ways, so that seams fall inside output pixels.
    for (const auto& [w, h] : {std::pair{1024, 768}, std::pair{1200, 900}, std::pair{1728, 1296}}) {
      SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h) + (across ? " across" : " down"));
      Target t(w, h);
      SharpScaler scaler;
      scaler.draw(picture, t.rows(), {0, 0, w, h});
      std::vector<std::uint32_t> line;
      if (across) {
        for (int x = 0; x < w; ++x) line.push_back(t.at(x, h / 2));
      } else {
        for (int y = 0; y < h; ++y) line.push_back(t.at(w / 2, y));
      }
      expectSharpLine(line);
    }
  }
}

TEST(SharpScaler, ABandOfPictureRowsRedrawsExactlyTheRowsThatShowThem) {
  const TestPicture p(480, 9);
  const PictureRect at{171, 0, 1024, 768};
  Target whole(1366, 768), band(1366, 768);
  // One scaler draws both targets, so anything it keeps from the full draw must not alter the band
  // drawn after it.
  SharpScaler scaler;
  scaler.draw(p.picture, whole.rows(), at);
  const Band written = scaler.draw(p.picture, band.rows(), at, 100, 103);
  // Picture rows 100..102 at 1.6x: output rows 160..164, and the seams either side.
  EXPECT_LE(written.y, 160);
  // The band may start one row early and end one row late, because a seam's blended row also shows
  // the neighbouring picture row.
  EXPECT_GE(written.y, 159);
  EXPECT_GE(written.y + written.height, 165);
  EXPECT_LE(written.y + written.height, 166);
  for (int y = 0; y < 768; ++y) {
    const bool inBand = y >= written.y && y < written.y + written.height;
    for (int x = 0; x < 1366; ++x) {
      // Inside the band the pixels must equal those of the full draw; above, below and beside the
      // picture the marker must still stand.
      const bool inPicture = inBand && x >= at.x && x < at.x + at.w;
      ASSERT_EQ(band.at(x, y), inPicture ? whole.at(x, y) : 0x12345678u) << x << "," << y;
    }
  }
}

TEST(DrawFitted, ThePictureByItsFitAndBlackAllRound) {
  const TestPicture p(480, 4);
  // The first window gets the sharp fit and the second a whole factor of 2, so both ways of
  // drawing are covered.
  for (const auto& [w, h] : {std::pair{1366, 768}, std::pair{1920, 1080}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    const Fit fit = fitPicture(w, h, 480);
    Target t(w, h), alone(w, h);
    SharpScaler scaler;
    drawFitted(p.picture, t.rows(), fit, scaler);
    if (fit.scale > 0) {
      drawPictureRows(p.picture, alone.rows(), Placement{fit.scale, fit.rect.x, fit.rect.y}, 0, 480);
    } else {
      drawSharpPlain(p.picture, alone.rows(), fit.rect);
    }
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < t.pitch; ++x) {
        const bool inside = x >= fit.rect.x && x < fit.rect.x + fit.rect.w && y >= fit.rect.y && y < fit.rect.y + fit.rect.h;
        // Three zones: spare columns keep the marker, the fitted rectangle matches the picture
        // drawn alone, and the rest of the window is black.
        const std::uint32_t expected = x >= w ? 0x12345678u : inside ? alone.at(x, y) : kOpaqueBlack;
        ASSERT_EQ(t.at(x, y), expected) << x << "," << y;
      }
    }
  }
}

}  // namespace
}  // namespace vortaki
