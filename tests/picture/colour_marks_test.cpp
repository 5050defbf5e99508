// The colour marks: each alien colour's shape over every alien of a stage of
// four colours and nowhere else, clear of the face's eyes and mouth, none
// while a picture is built behind the black palette; and the window's
// picture as the three kinds of colour blindness see it, where two alien
// colours look alike without the marks and every pair differs by its mark.
#include "host/picture/colour_marks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "game/game_state.h"
#include "game/stages.h"
#include "host/picture/overlay.h"
#include "host/picture/picture.h"
#include "screens/play_screen.h"
#include "tests/picture/colour_vision.h"
#include "tests/support/headless_machine.h"

namespace vortaki {
namespace {

using testing::DeltaE2000;
using testing::HeadlessMachine;
using testing::kColourBlindness;
using testing::Seen;

// Stage 5 as the game builds it: green, cyan, red and magenta aliens.
class FourColours : public ::testing::Test {
 protected:
  void SetUp() override {
    hm.machine.screen.setMode(ScreenMode::Graphics640x480);
    for (int n = 1; n <= 15; ++n) {
      gs.alienSprites[n] = hm.machine.screen.createImageStore(988);
      gs.alienSprites[n].setFigure(n);
    }
    testing::SetStartUpDefaults();
    BuildAlienSprites();
    DrawPlayScreen();
    gs.level = 5;
    BuildStage();
    frame = take();
  }
  std::unique_ptr<Frame> take() {
    auto f = std::make_unique<Frame>();
    hm.machine.screen.copyFrame(*f);
    return f;
  }
  std::vector<Figure> aliens() const {
    std::vector<Figure> out;
    for (const Figure& g : frame->figures)
      if (g.w == 41) out.push_back(g);
    return out;
  }
  const Figure& alienOf(int colour) const {
    for (const Figure& g : frame->figures)
      if (g.w == 41 && g.colour == colour) return g;
    throw std::runtime_error("no alien of colour " + std::to_string(colour));
  }

  HeadlessMachine hm;
  std::unique_ptr<Frame> frame;
};

TEST_F(FourColours, EveryAlienCarriesTheShapeOfItsColourAndNothingElseIsInked) {
  std::vector<int> colours;
  for (const Figure& g : aliens()) colours.push_back(g.colour);
  // The grid, row by row: two cyan, a magenta, two red in row 1, a green below the magenta.
  EXPECT_EQ(colours, (std::vector<int>{3, 3, 5, 4, 4, 2}));

  Overlay overlay;
  drawColourMarks(*frame, overlay);
  std::vector<bool> expected(static_cast<std::size_t>(kScreenWidth) * kScreenHeight);
  for (const Figure& g : aliens()) {
    SCOPED_TRACE("alien of colour " + std::to_string(g.colour) + " at " + std::to_string(g.x) + "," + std::to_string(g.y));
    const int left = g.centreX() - kColourMarkSize / 2, top = g.centreY() - kColourMarkSize / 2;
    for (int y = 0; y < kColourMarkSize; ++y) {
      for (int x = 0; x < kColourMarkSize; ++x) {
        ASSERT_EQ(overlay.at(left + x, top + y), colourMarkInk(g.colour, x, y)) << x << "," << y;
        expected[static_cast<std::size_t>(top + y) * kScreenWidth + left + x] = true;
      }
    }
  }
  // The cannon is white at a stage's start: no alien colour, no mark.
  for (int y = 0; y < kScreenHeight; ++y)
    for (int x = 0; x < kScreenWidth; ++x)
      if (!expected[static_cast<std::size_t>(y) * kScreenWidth + x]) {
        ASSERT_EQ(overlay.at(x, y), Ink::None) << x << "," << y;
      }
}

TEST_F(FourColours, TheCannonInAnAlienColourCarriesItsMarkInsideTheMuzzle) {
  gs.curColour = 4;
  NoteCannon(4);  // as an aim move draws it
  frame = take();
  Overlay overlay;
  drawColourMarks(*frame, overlay);
  const int left = 360 - kColourMarkSize / 2, top = 440 - kColourMarkSize / 2;
  for (int y = 0; y < kColourMarkSize; ++y)
    for (int x = 0; x < kColourMarkSize; ++x) ASSERT_EQ(overlay.at(left + x, top + y), colourMarkInk(4, x, y));
  // Within the ring of radius 10.
  for (int y = 0; y < kColourMarkSize; ++y)
    for (int x = 0; x < kColourMarkSize; ++x)
      if (colourMarkInk(4, x, y) != Ink::None) {
        EXPECT_LT(std::hypot(x - 6, y - 6), 9.5) << x << "," << y;
      }
}

TEST_F(FourColours, EachShapeLiesOnTheBodyClearOfEyesAndMouthAndDiffersFromTheOthers) {
  for (int c = 2; c <= 5; ++c) {
    SCOPED_TRACE("colour " + std::to_string(c));
    const ImageStore& face = gs.alienSprites[c];
    int inked = 0;
    for (int y = 0; y < kColourMarkSize; ++y) {
      for (int x = 0; x < kColourMarkSize; ++x) {
        if (colourMarkInk(c, x, y) == Ink::None) continue;
        ++inked;
        ASSERT_EQ(face.at(20 - kColourMarkSize / 2 + x, 20 - kColourMarkSize / 2 + y), c) << x << "," << y;
      }
    }
    EXPECT_GT(inked, 20);
    for (int d = c + 1; d <= 5; ++d) {
      int differ = 0;
      for (int y = 0; y < kColourMarkSize; ++y)
        for (int x = 0; x < kColourMarkSize; ++x) differ += colourMarkInk(c, x, y) != colourMarkInk(d, x, y);
      EXPECT_GE(differ, 30) << "colours " << c << " and " << d;
    }
  }
  EXPECT_EQ(colourMarkInk(15, 6, 6), Ink::None);
  EXPECT_EQ(colourMarkInk(2, -1, 6), Ink::None);
  EXPECT_EQ(colourMarkInk(2, kColourMarkSize, 6), Ink::None);
}

TEST_F(FourColours, NothingIsMarkedBehindTheBlackPaletteOrOffTheGraphicsScreen) {
  BlackOutPalette();
  frame = take();
  Overlay overlay;
  drawColourMarks(*frame, overlay);
  EXPECT_TRUE(overlay.empty());
  hm.machine.screen.setMode(ScreenMode::Text80x25);
  frame = take();
  EXPECT_EQ(frame->figures.count, 0);
  drawColourMarks(*frame, overlay);
  EXPECT_TRUE(overlay.empty());
}

TEST(InkOver, TheUpperLayersInksCoverTheLowerAndItsTransparencyLeavesIt) {
  Overlay marks, messages;
  marks.fill(10, 10, 4, 1, Ink::White);
  messages.fill(12, 10, 4, 1, Ink::Black);
  messages.put(11, 10, Ink::None);
  inkOver(marks, messages);
  const Ink expected[] = {Ink::None, Ink::White, Ink::White, Ink::Black, Ink::Black, Ink::Black, Ink::Black, Ink::None};
  for (int x = 9; x < 17; ++x) EXPECT_EQ(marks.at(x, 10), expected[x - 9]) << x;
}

TEST(ColourDifference, MatchesThePublishedCiede2000Pairs) {
  EXPECT_NEAR(DeltaE2000({50, 2.6772, -79.7751}, {50, 0, -82.7485}), 2.0425, 1e-4);
  EXPECT_NEAR(DeltaE2000({50, 2.5, 0}, {73, 25, -18}), 27.1492, 1e-4);
  EXPECT_NEAR(DeltaE2000({2.0776, 0.0795, -1.1350}, {0.9033, -0.0636, -0.5514}), 0.9082, 1e-4);
}

// The window's picture at 1x: the frame's colours with the overlay over them.
std::vector<std::uint32_t> WindowPicture(const Frame& frame, const Overlay* overlay) {
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(kScreenWidth) * kScreenHeight);
  std::vector<std::uint8_t> page;
  const PixelRows rows{reinterpret_cast<std::uint8_t*>(pixels.data()), kScreenWidth * 4, kScreenWidth, kScreenHeight};
  drawPicture(pictureOf(frame, page), rows, 1);
  if (overlay != nullptr) composeOverlay(*overlay, rows, PictureRect{});
  return pixels;
}

TEST_F(FourColours, ColourBlindPlayersTellEveryPairOfColoursApartByTheirMarks) {
  Overlay overlay;
  drawColourMarks(*frame, overlay);
  const std::vector<std::uint32_t> plain = WindowPicture(*frame, nullptr);
  const std::vector<std::uint32_t> marked = WindowPicture(*frame, &overlay);
  auto px = [](const std::vector<std::uint32_t>& p, int x, int y) { return p[static_cast<std::size_t>(y) * kScreenWidth + x]; };

  double closest = 1e9;
  std::string closestPair;
  for (const auto& vision : kColourBlindness) {
    for (int c = 2; c <= 5; ++c) {
      for (int d = c + 1; d <= 5; ++d) {
        const std::string pair = std::string(vision.name) + " " + std::to_string(c) + "/" + std::to_string(d);
        const Figure &a = alienOf(c), &b = alienOf(d);
        // Without marks: the two bodies, where the marks would go.
        const double bodies = DeltaE2000(Seen(px(plain, a.centreX(), a.centreY()), vision.m),
                                         Seen(px(plain, b.centreX(), b.centreY()), vision.m));
        if (bodies < closest) {
          closest = bodies;
          closestPair = pair;
        }
        // With marks: the mark squares compared pixel by pixel, as seen.
        int clearlyDifferent = 0;
        for (int y = -kColourMarkSize / 2; y <= kColourMarkSize / 2; ++y) {
          for (int x = -kColourMarkSize / 2; x <= kColourMarkSize / 2; ++x) {
            const double de = DeltaE2000(Seen(px(marked, a.centreX() + x, a.centreY() + y), vision.m),
                                         Seen(px(marked, b.centreX() + x, b.centreY() + y), vision.m));
            clearlyDifferent += de >= 10 ? 1 : 0;
          }
        }
        // Black against white wherever the shapes differ.
        EXPECT_GE(clearlyDifferent, 30) << pair;
        RecordProperty(pair, std::to_string(bodies));
      }
    }
  }
  EXPECT_LT(closest, 10) << "no pair of alien colours looks alike: " << closestPair << " at " << closest;
  RecordProperty("closest", closestPair + " " + std::to_string(closest));
}

}  // namespace
}  // namespace vortaki
