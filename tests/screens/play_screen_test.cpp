// The alien faces, the alien draw and its limits at the top of the screen,
// the tiled play screen and the drawing of a stage layout, checked pixel by pixel.
#include "screens/play_screen.h"

#include <gtest/gtest.h>

#include <vector>

#include "game/image_stores.h"
#include "services/game_error.h"
#include "tests/support/headless_machine.h"

namespace vortaki {
namespace {

using testing::HeadlessMachine;

// Checks the play screen's drawing functions by reading back pixels, stored images and the globals
// they share. BuildAlienSprites fills the stores in gs.alienSprites, so it has to run before
// DrawAlien or DrawLayout has faces to draw. DrawAlien takes its colour and place from
// gs.curColour, gs.shotX and gs.shotY, and DrawLayout sets those same fields for each alien it
// finds in grid. SetUp creates the fifteen stores once the graphics mode is set.
class PlayScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    screen().setMode(ScreenMode::Graphics640x480);
    for (int n = 1; n <= 15; ++n) gs.alienSprites[n] = screen().createImageStore(kAlienStoreBytes);
  }

  Screen& screen() { return hm.machine.screen; }
  // Returns a copy, so a picture taken before a draw stays as it was and can be compared with the
  // screen afterwards.
  std::vector<std::uint8_t> Pixels() {
    const std::uint8_t* p = screen().pixelData();
    return {p, p + kScreenWidth * kScreenHeight};
  }

  HeadlessMachine hm;
};

TEST_F(PlayScreen, FacesOfEachColour) {
  BuildAlienSprites();
  for (int n : {1, 2, 9, 15}) {
    SCOPED_TRACE(::testing::Message() << "the face of colour " << n);
    const ImageStore& face = gs.alienSprites[n];
    ASSERT_EQ(face.width(), 41);
    ASSERT_EQ(face.height(), 41);
    EXPECT_EQ(face.at(20, 20), n) << "body";
    EXPECT_EQ(face.at(10, 10), 15) << "eye centre";
    EXPECT_EQ(face.at(30, 10), 15);
    // The pupil is a black ring around the white centre: the points lie one pixel from the centres
    // (10, 10) and (30, 10).
    for (auto [i, j] : {std::pair{9, 10}, {11, 10}, {10, 9}, {10, 11}, {29, 10}, {30, 11}})
      EXPECT_EQ(face.at(i, j), 0) << "pupil " << i << "," << j;
    EXPECT_EQ(face.at(8, 10), 15) << "eye rim";
    EXPECT_EQ(face.at(20, 30), 15);
    EXPECT_EQ(face.at(20, 31), 0);
    EXPECT_EQ(face.at(20, 32), 15);
    EXPECT_EQ(face.at(20, 0), 15) << "outline";
    EXPECT_EQ(face.at(0, 20), 15);
    EXPECT_EQ(face.at(40, 24), 15);
    EXPECT_EQ(face.at(0, 0), 0) << "corner";
    EXPECT_EQ(face.at(40, 40), 0);
  }
}

TEST_F(PlayScreen, BuildLeavesTheTestImagesAndTheDefaultPalette) {
  // The first face is drawn over the old picture: its corners keep it.
  screen().fillBox(0, 0, 639, 479, 7);
  BuildAlienSprites();
  // The old grey survives only in face 1; the black corner of face 2 shows that the later faces
  // are taken from a cleared background.
  EXPECT_EQ(gs.alienSprites[1].at(0, 0), 7);
  EXPECT_EQ(gs.alienSprites[2].at(0, 0), 0);
  // The test images stand 40 pixels apart, so their centres are at x 20, 60, 100 and 140.
  for (int n = 1; n <= 4; ++n) EXPECT_EQ(screen().pixel(40 * (n - 1) + 20, 120), n);
  EXPECT_EQ(screen().pixel(20, 20), 0);
  EXPECT_EQ(screen().pixel(200, 120), 0);
  for (int a = 0; a < 16; ++a) EXPECT_EQ(screen().paletteEntry(a), Screen::defaultColour(a)) << a;
}

TEST_F(PlayScreen, DrawAlienTwiceRestoresTheScreen) {
  BuildAlienSprites();
  screen().fillBox(200, 100, 400, 300, 5);
  const auto before = Pixels();
  gs.curColour = 3;
  // The image's corner lies 20 left of shotX and 40 above shotY. A half rounds to the even number,
  // so 280.5 becomes 280; rounded up to 281, pixel 280 would keep its 5.
  gs.shotX = 300.5f;  // corner 280.5, on 280
  gs.shotY = 200;
  DrawAlien();
  // Drawing is by XOR: the corner is (280, 160), so this is face pixel (0, 20), and 5 ^ 15 gives
  // 10. XOR with the same face again brings back 5, which is why a second draw erases the first.
  EXPECT_EQ(screen().pixel(280, 180), 5 ^ 15) << "the outline's left end";
  EXPECT_EQ(screen().pixel(300, 180), 5 ^ 3) << "the body";
  EXPECT_EQ(screen().pixel(279, 180), 5);
  DrawAlien();
  EXPECT_EQ(Pixels(), before);
}

TEST_F(PlayScreen, DrawAlienOnlyForTheFifteenColours) {
  BuildAlienSprites();
  screen().clearScreen();
  const auto before = Pixels();
  gs.shotX = 300;
  gs.shotY = 200;
  // 2.5 must not be cut down to 2, whose face exists and would show up in the pixels.
  for (float colour : {0.0f, 16.0f, 2.5f, -1.0f}) {
    gs.curColour = colour;
    EXPECT_NO_THROW(DrawAlien()) << colour;
    EXPECT_EQ(Pixels(), before) << colour;
  }
}

TEST_F(PlayScreen, DrawAlienAtTheTopEdge) {
  BuildAlienSprites();
  screen().clearScreen();
  const auto before = Pixels();
  gs.curColour = 2;
  gs.shotX = 240;
  // 39.4 - 40 is -0.6, which rounds to -1, above the first pixel row. The half at -0.5 goes to the
  // even 0 and still fits.
  gs.shotY = 39.4f;  // corner -0.6: off the screen
  try {
    DrawAlien();
    ADD_FAILURE() << "no error";
  } catch (const GameError& e) {
    EXPECT_EQ(e.code(), kIllegalFunctionCall);
  }
  // The refused draw must leave no part of the face behind.
  EXPECT_EQ(Pixels(), before);
  gs.shotY = 39.5f;  // corner -0.5, on 0
  DrawAlien();
  EXPECT_EQ(screen().pixel(240, 20), 2);
  EXPECT_EQ(screen().pixel(240, 0), 15);
}

TEST_F(PlayScreen, PlayScreenPicture) {
  gs.aimX = 360;
  gs.aimY = 440;
  gs.curColour = 4;
  // Attribute 12 is expected at none of the points below, so a spot left undrawn would fail its
  // check.
  screen().fillBox(0, 0, 639, 479, 12);
  DrawPlayScreen();
  struct Fact {
    int x, y, attribute;
    const char* what;
  };
  // The tile points fit a pitch of 20 pixels: the frame starts at x 1, the first seam is at 21 and
  // the right edge at 1 + 31 * 20 = 621; downwards, the last edge is at 23 * 20 = 460. The muzzle
  // circle has radius 10 around (aimX, aimY), so x 370 is on it and x 355 inside.
  const Fact facts[] = {
      {0, 10, 0, "left of the tiles"},
      {1, 10, 6, "outer frame of the first tile"},
      {6, 6, 9, "inner box"},
      {11, 10, 9, "inside the ring"},
      {13, 10, 8, "ring"},
      {3, 3, 8, "field"},
      {21, 10, 0, "seam between two tiles"},
      {21, 0, 0, "seam meets the outer edge"},
      {10, 20, 0, "seam between two rows"},
      {621, 10, 6, "right outer frame"},
      {622, 10, 0, "right of the tiles"},
      {10, 460, 6, "bottom outer frame"},
      {10, 461, 0, "below the tiles"},
      {300, 300, 0, "playfield"},
      {219, 39, 6, "frame corner"},
      {300, 39, 6, "frame top"},
      {219, 479, 6, "left side reaches the bottom"},
      {501, 479, 6, "right side reaches the bottom"},
      {220, 420, 15, "danger line"},
      {500, 420, 15, "danger line"},
      {360, 479, 4, "cannon line"},
      {370, 440, 4, "muzzle circle"},
      {360, 445, 4, "cannon line"},
      {355, 440, 0, "inside the muzzle circle"},
      {41, 81, 0, "panel"},
      {179, 199, 0, "panel"},
  };
  for (const Fact& f : facts) EXPECT_EQ(screen().pixel(f.x, f.y), f.attribute) << f.what << " " << f.x << "," << f.y;
  for (int x = 220; x <= 500; ++x) {
    if (x == 360) continue;  // the cannon line
    ASSERT_EQ(screen().pixel(x, 479), 0) << "no bottom side at " << x;
  }
  for (int a = 0; a < 16; ++a) EXPECT_EQ(screen().paletteEntry(a), Screen::defaultColour(a)) << a;
  // The last label is printed on row 11, which leaves the cursor at the start of the next row.
  EXPECT_EQ(screen().cursor().row, 12);
  EXPECT_EQ(screen().cursor().column, 1);
}

TEST_F(PlayScreen, PanelLabels) {
  // The labels as the text service prints them on black.
  HeadlessHost host;
  // A second machine on its own host, so printing the reference touches neither the screen under
  // test nor its clock.
  Machine reference(host);
  reference.screen.setMode(ScreenMode::Graphics640x480);
  for (auto [row, label] : {std::pair{7, "SCORE:"}, {9, "LEVEL:"}, {11, "TIME:"}}) {
    reference.text.locate(row, 7);
    reference.text.printText(label, true);
  }
  DrawPlayScreen();
  for (int y = 80; y <= 200; ++y)
    for (int x = 40; x <= 180; ++x)
      ASSERT_EQ(screen().pixel(x, y), reference.screen.pixel(x, y)) << x << "," << y;
}

TEST_F(PlayScreen, LayoutDrawsAliensAndMarksTheirSlots) {
  BuildAlienSprites();
  screen().clearScreen();
  // An alien at column c, row r gets shotX 200 + 40c and shotY 40 + 40r, and its face centre is 20
  // above that: (1, 1) shows at (240, 60), (2, 1) at (280, 60).
  grid.cell(1, 1) = 2;
  grid.cell(2, 1) = 3;
  grid.cell(8, 1) = 4;   // beyond the wall: not looked at
  grid.cell(3, 10) = 5;  // death row: not looked at
  DrawLayout();
  EXPECT_EQ(screen().pixel(240, 60), 2);
  EXPECT_EQ(screen().pixel(280, 60), 3);
  EXPECT_EQ(screen().pixel(220, 56), 15) << "outline of the first face";
  // Neighbouring faces overlap by one column: x 260 is the right edge of the first and the left
  // edge of the second, and 15 ^ 15 is 0.
  for (int y = 56; y <= 64; ++y) EXPECT_EQ(screen().pixel(260, y), 0) << "shared outline column at y " << y;
  EXPECT_EQ(screen().pixel(259, 60), 2);
  EXPECT_EQ(screen().pixel(261, 60), 3);
  EXPECT_EQ(screen().pixel(520, 60), 0);
  EXPECT_EQ(screen().pixel(320, 420), 0);
  // The drawing point stays on the last alien drawn, here (2, 1).
  EXPECT_EQ(gs.curColour, 3);
  EXPECT_EQ(gs.shotX, 280);
  EXPECT_EQ(gs.shotY, 80);
  // Free cells below and beside an alien become slots. Column 0 stays empty although it adjoins
  // (1, 1), and the ignored aliens at (8, 1) and (3, 10) mark nothing around them.
  EXPECT_EQ(grid.cell(1, 2), CellSlot);
  EXPECT_EQ(grid.cell(2, 2), CellSlot);
  EXPECT_EQ(grid.cell(3, 1), CellSlot);
  EXPECT_EQ(grid.cell(0, 1), CellEmpty);
  EXPECT_EQ(grid.cell(7, 1), CellEmpty);
  EXPECT_EQ(grid.cell(8, 2), CellEmpty);
  EXPECT_EQ(grid.cell(3, 11), CellEmpty);
}

TEST_F(PlayScreen, EmptyLayoutKeepsTheDrawingPoint) {
  gs.curColour = 7;
  gs.shotX = 123;
  gs.shotY = 321;
  // An alien in column 8 is outside the scanned columns, so the layout still counts as empty and
  // the three values above must survive.
  grid.cell(8, 5) = 4;
  DrawLayout();
  EXPECT_EQ(gs.curColour, 7);
  EXPECT_EQ(gs.shotX, 123);
  EXPECT_EQ(gs.shotY, 321);
}

}  // namespace
}  // namespace vortaki
