// The alien faces, one per palette colour, drawn and captured behind a
// blacked-out palette; the alien draw, an Xor put that a second put undoes;
// the tiled play screen with its walled playfield, danger line, cannon and
// panel; and the drawing of a freshly built stage layout.
#include "screens/play_screen.h"

#include <cmath>

#include "game/game_state.h"
#include "game/image_stores.h"
#include "game/grid_rules.h"
#include "game/steps.h"
#include "services/rounding.h"

namespace vortaki {

void DrawFace(int n) {
  DrawCircle(20, 20, 20, n);
  FloodFill(20, 20, n);
  DrawCircle(10, 10, 2, 15);
  FloodFill(10, 10, 15);
  DrawCircle(30, 10, 2, 15);
  FloodFill(30, 10, 15);
  DrawLine(30, 30, 10, 30, 15);
  DrawLine(29, 31, 11, 31, 0);
  DrawLine(28, 32, 12, 32, 15);
  DrawCircle(10, 10, 1, 0);
  DrawCircle(30, 10, 1, 0);
  DrawCircle(20, 20, 20, 15);
}

namespace {

// The 21 x 21 background tile: dark grey field, light blue box, brown frame
// and a dark grey ring over the box.
void DrawTile() {
  FillBox(0, 0, 20, 20, 8);
  FillBox(5, 5, 15, 17, 9);
  DrawBox(0, 0, 20, 20, 6);
  DrawCircle(10, 10, 2, 8);
}

}  // namespace

void BlackOutPalette() {
  for (int attribute = 1; attribute <= 15; ++attribute) {
    Step();
    SetPaletteEntry(attribute, 0);
  }
}

void BuildAlienSprites() {
  BlackOutPalette();
  for (int n = 1; n <= 15; ++n) {
    Step();
    DrawFace(n);
    CaptureImage(0, 0, 40, 40, gs.alienSprites[static_cast<std::size_t>(n)]);
    ClearScreen();
  }
  for (int n = 1; n <= 4; ++n) {
    Step();
    PutImage(f32(40.0 * (n - 1)), 100, gs.alienSprites[static_cast<std::size_t>(n)], PutAction::Xor);
  }
  RestorePalette();
}

void DrawAlien() {
  Step();
  const float colour = gs.curColour;
  if (colour >= 1 && colour <= 15 && colour == std::floor(colour)) {
    const float x = f32(static_cast<double>(gs.shotX) - kHalfCell);
    const float y = f32(static_cast<double>(gs.shotY) - kCellSize);
    PutImage(x, y, gs.alienSprites[static_cast<std::size_t>(colour)], PutAction::Xor);
  }
}

void DrawPlayScreen() {
  ClearScreen();
  BlackOutPalette();
  DrawTile();
  Step();
  ImageStore tile = CreateImageStore(kTileStoreBytes);
  CaptureImage(0, 0, 20, 20, tile);
  ClearScreen();
  // Tiles at a pitch of 20 overlap by one pixel, where their brown frames
  // cancel under Xor into one-pixel black seams.
  for (int y = 0; y < 460; y += 20) {
    Step();
    for (int x = 1; x <= 620; x += 20) {
      Step();
      PutImage(static_cast<float>(x), static_cast<float>(y), tile, PutAction::Xor);
    }
  }
  FillBox(kWallLeft, kPlayfieldTop, kWallRight, 480, 0);
  DrawBox(kWallLeft - 1, kPlayfieldTop - 1, kWallRight + 1, 480, 6);
  DrawLine(kWallLeft, kDangerLineY, kWallRight, kDangerLineY, 15);
  DrawCircle(gs.aimX, gs.aimY, 10, AsColour(gs.curColour));
  NoteCannon(AsColour(gs.curColour));
  DrawLine(360, 480, gs.aimX, gs.aimY, AsColour(gs.curColour));
  FillBox(40, 80, 180, 200, 0);
  PrintAt(7, 7, "SCORE:");
  PrintAt(9, 7, "LEVEL:");
  PrintAt(11, 7, "TIME:");
  RestorePalette();
  ReleaseImage(tile);
}

void NoteCannon(int colour) {
  constexpr std::uint32_t kCannon = 1;
  constexpr int kRadius = 10;
  const auto x = static_cast<std::int16_t>(roundHalfEven(gs.aimX) - kRadius);
  const auto y = static_cast<std::int16_t>(roundHalfEven(gs.aimY) - kRadius);
  constexpr std::int16_t kSide = 2 * kRadius + 1;
  M().screen.figures().note(kCannon, Figure{x, y, kSide, kSide, static_cast<std::uint8_t>(colour & 0x0F)});
}

void DrawLayout() {
  for (int row = 1; row <= 9; ++row) {
    Step();
    for (int col = 1; col <= 7; ++col) {
      Step();
      Step();
      if (grid.cell(col, row) >= 2) {
        Step();
        gs.curColour = grid.cell(col, row);
        Step();
        gs.shotX = f32(static_cast<double>(kCellSize) * col + (kGridLeft + kHalfCell));
        Step();
        gs.shotY = f32(static_cast<double>(kCellSize) * row + kCellSize);
        Step();
        DrawAlien();
        Step();
        MarkSlots();
      }
    }
  }
}

}  // namespace vortaki
