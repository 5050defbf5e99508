// The title screen: the tiled background behind a black panel, the word-mark
// sliding up into place, the first run's credits with the intro tune, four
// tones, the thin-faced menu and the credit lines; and the palette pulse.
#include "screens/title.h"

#include <cmath>

#include "game/game_state.h"
#include "game/image_stores.h"
#include "game/steps.h"
#include "screens/play_screen.h"
#include "screens/word_mark.h"
#include "services/rounding.h"

namespace vortaki {

namespace {

constexpr const char* kIntroTune = "MNT250L4O0BL2BL8>FL4EL8DL4EL8DL4<BL2BL8>FL4EL8DE";

// The 20 x 20 background tile, drawn at the top left and captured from (1,1).
void DrawTileFigure() {
  FillBox(0, 0, 30, 30, 2);
  FillBox(5, 5, 15, 17, 0);
  DrawBox(0, 0, 20, 20, 2);
  DrawCircle(10, 10, 2, 7);
  DrawLine(5, 0, 19, 20, 5);
  DrawLine(13, 0, 5, 20, 5);
  DrawLine(19, 0, 13, 20, 5);
}

// Rows y = 0, 20 .. 440 and columns x = 1, 21 .. 601: the left column, the
// right 19 columns and the bottom 20 rows stay black.
void TileScreen(const ImageStore& tile) {
  Step();
  for (float y = 0; Step(), y <= 450; Step(), y = f32(y + 20)) {
    Step();
    for (float x = 1; Step(), x <= 620; Step(), x = f32(x + 20)) {
      PutImage(x, y, tile, PutAction::Xor);
    }
  }
}

// The count to 100,000 that makes the pause between the two credits.
void CountPause() {
  Step();
  for (float count = 1; Step(), count <= 100000; Step(), count = f32(count + 1)) {
  }
}

void ShowCredits() {
  PrintAt(17, 35, "ZEP TALDOR-k");
  PlayMusic(kIntroTune);
  PrintAt(17, 35, "             ");
  PrintAt(17, 35, "AURKEZTURIK");
  Step();
  CountPause();
  PlayMusic(kIntroTune);
  PrintAt(17, 35, "           ");
}

}  // namespace

void ThinMenuFace(ImageStore& menuImage) {
  CaptureImage(240, 130, 400, 270, menuImage);
  PutImage(241, 130, menuImage, PutAction::And);
}

void PulseStep(float& phase, int attribute) {
  WaitForFrame();
  Step();
  phase = phase + 0.3f;  // single precision, as the phase is stored
  Step();
  if (phase >= 8) {
    Step();
    phase = 4;
  }
  SetPaletteEntry(attribute, static_cast<ColourValue>(std::floor(static_cast<double>(phase) * 7)));
}

void ShowTitle() {
  SetMode(ScreenMode::Graphics640x480);
  ClearScreen();
  Step();
  BlackOutPalette();

  Step();
  DrawWordMark();
  Step();
  if (gs.logoImage.capacity() == 0) gs.logoImage = CreateImageStore(kLogoStoreBytes);
  CaptureImage(281, 59, 54, 13, gs.logoImage);

  Step();
  DrawTileFigure();
  Step();
  ImageStore tileImage = CreateImageStore(kTileStoreBytes);
  CaptureImage(1, 1, 20, 20, tileImage);
  ClearScreen();
  Step();
  TileScreen(tileImage);
  FillBox(200, 40, 440, 440, 0);
  RestorePalette();

  Step();
  float phase = 4;
  Step();
  if (gs.introShown == 0) {
    Step();
    ShowCredits();
  }
  Step();
  gs.introShown = 1;

  Step();
  for (float y = 380; Step(), y >= 62; Step(), y = f32(y - 3)) {
    Step();
    PulseStep(phase, 5);
    PutImage(210, y, gs.logoImage, PutAction::Pset);
  }

  Tone(120, f32(0.5 * gs.fxOn));
  Tone(2420, f32(0.5 * gs.fxOn));
  Tone(2220, f32(0.5 * gs.fxOn));
  Tone(120, f32(0.1 * gs.fxOn));

  PrintAt(10, 33, "1)- PLAY.");
  PrintAt(12, 33, "2)- INTRUCTIONS.");
  PrintAt(14, 33, "3)- OPTIONS.");
  PrintAt(16, 33, "4)- QUIT.");

  Step();
  ImageStore menuImage = CreateImageStore(kMenuStoreBytes);
  Step();
  ThinMenuFace(menuImage);

  SetTextColour(14);
  PrintAt(26, 37, "Programatzailea:");
  SetTextColour(15);
  PrintAt(27, 39, "ZEP TALDOR (1997)");

  ReleaseImage(menuImage);
  ReleaseImage(tileImage);
}

}  // namespace vortaki
