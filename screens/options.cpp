// The options screen: its panel over the title's centre, the four settings
// with their values, and the key loop that steps one setting per press
// until "5" brings back the title.
#include "screens/options.h"

#include <cmath>
#include <string>

#include "game/game_state.h"
#include "game/image_stores.h"
#include "game/steps.h"
#include "screens/title.h"
#include "services/rounding.h"

namespace vortaki {

namespace {

void DrawCaptions() {
  SetTextColour(14);
  PrintAt(6, 36, "OPTIONS");
  PrintAt(7, 36, "=======");
  SetTextColour(15);
  PrintAt(10, 28, "1)- FX:");
  PrintAt(12, 28, "2)- MUSIC:");
  PrintAt(14, 28, "3)- SPEED:");
  PrintAt(16, 28, "4)- SENS:");
  PrintAt(20, 33, "5)- BACK.");
}

// A press only ever adds to a setting; here a value past its range wraps to
// the start of the cycle.
void Normalise() {
  Step();
  if (gs.aimStep > 3) {
    Step();
    gs.aimStep = 1;
  }
  Step();
  if (gs.fxOn > 1) {
    Step();
    gs.fxOn = 0;
  }
  Step();
  if (gs.musicOn > 1) {
    Step();
    gs.musicOn = 0;
  }
  Step();
  if (gs.speedDiv > 99) {
    Step();
    gs.speedDiv = 1;
  }
}

void ShowOnOff(int row, float value) {
  Step();
  if (value == 1) {
    PrintAt(row, 44, "yes");
  } else {
    Step();
    if (value == 0) PrintAt(row, 44, "no ");
  }
}

// Every text ends in blanks, so each one wipes what the longer one left.
void ShowValues() {
  SetTextColour(3);
  ShowOnOff(10, gs.fxOn);
  ShowOnOff(12, gs.musicOn);
  Step();
  if (gs.aimStep == 1) {
    PrintAt(16, 44, "little ");
  } else {
    Step();
    if (gs.aimStep == 3) PrintAt(16, 44, "big      ");
  }
  PrintAt(14, 44, "  ");
  Locate(14, 44);
  PrintNumber(gs.speedDiv);
  SetTextColour(15);
}

}  // namespace

void ShowOptions() {
  Step();
  gs.aimStep = f32(std::fabs(static_cast<double>(gs.aimStep)));  // play may have left it negative
  FillBox(200, 40, 440, 440, 0);
  Step();
  DrawCaptions();

  // The thin face, as on the title's menu.
  Step();
  ImageStore menuImage = CreateImageStore(kMenuStoreBytes);
  ThinMenuFace(menuImage);

  SetTextColour(14);
  PrintAt(26, 37, "Programer:");
  SetTextColour(15);
  PrintAt(27, 39, "ZEP (1998)");

  Step();
  float phase = 0;
  std::string key;
  for (;;) {
    Step();
    Normalise();
    Step();
    ShowValues();
    for (;;) {
      Step();
      key = PollKey();
      Step();
      PulseStep(phase, 5);
      Step();
      if (key == "1") {
        Step();
        gs.fxOn = gs.fxOn + 1;
        break;
      }
      Step();
      if (key == "2") {
        Step();
        gs.musicOn = gs.musicOn + 1;
        break;
      }
      Step();
      if (key == "3") {
        Step();
        gs.speedDiv = gs.speedDiv + 1;
        break;
      }
      Step();
      if (key == "4") {
        Step();
        gs.aimStep = gs.aimStep + 2;
        break;
      }
      Step();
      if (key == "5") {
        Step();
        ShowTitle();
        ReleaseImage(menuImage);
        return;
      }
    }
  }
}

}  // namespace vortaki
