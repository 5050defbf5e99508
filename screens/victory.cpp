// The victory sequence over the emptied play screen (messages, the victory
// tune twice, fifty aliens rising on a chirp, the finale, the thank-you
// line and a wait for a key) and the farewell page of the text screen.
#include "screens/victory.h"

#include <cmath>

#include "game/game_state.h"
#include "game/steps.h"
#include "screens/play_screen.h"
#include "services/rounding.h"

namespace vortaki {

namespace {

constexpr const char* kVictoryFirstPlay = "MNT250L8O2B>EGAA+BA+AL4G<B>DL2E.L32F+.G.F+.L8EL4DL2E.";
// The same tune queued in background mode, so the aliens rise while it plays.
constexpr const char* kVictorySecondPlay = "MbT250L8O2B>EGAA+BA+AL4G<B>DL2E.L32F+.G.F+.L8EL4DL2E.";
constexpr const char* kFinaleFirstHalf = "MNT250L8O2DL4F+L8F+F+EF+L4G.F+L8F+L4EL8EEDEL4F+.DL8DL4F+";
constexpr const char* kFinaleSecondHalf = "L8F+F+EF+L4G.BL8BL4AL8AL4GL8EL2Dmn";

constexpr int kRisingAliens = 50;

void PrintEmptyLines(int count) {
  for (int i = 0; i < count; ++i) {
    Step();
    PrintText("");
  }
}

}  // namespace

void ShowVictory() {
  PrintAt(13, 30, "IT'S ok!!!!!!");
  PrintAt(15, 30, "You have beaten the aliens!");
  PrintAt(17, 30, "The earth is free!");
  PlayMusic(kVictoryFirstPlay);
  PlayMusic(kVictorySecondPlay);
  Step();
  gs.colourCount = 4;

  // Each alien is drawn in the band y 400..440 and carried up 80 pixels by
  // its five empty lines, once the lines reach the bottom of the window.
  Step();
  for (int r = 1; Step(), r <= kRisingAliens; Step(), ++r) {
    Step();
    const float x = f32(std::floor(static_cast<double>(NextRandom()) * 549) + 40);
    Tone(100.0 * r, 0.1f);  // the chirp is no sound effect: FX does not silence it
    Step();
    PickColour();
    Step();
    gs.shotX = x;
    Step();
    gs.shotY = 440;
    Step();
    DrawAlien();
    Step();
    PrintEmptyLines(5);
  }

  PrintText("The earth is save!");
  PrintText("");
  PlayMusic(kFinaleFirstHalf);
  PlayMusic(kFinaleSecondHalf);
  PrintText("I'll give you thanks for playing this game!");
  Step();
  PrintEmptyLines(21);

  Sleep(0);  // the key that ends the wait stays pending for the menu
  Step();
  gs.level = 1;
  Step();
  gs.continueFlag = 0;
}

void QuitGame() {
  SetMode(ScreenMode::Text80x25);
  ClearScreen();
  PrintText("This game is free");
  PrintText("Send me a email an visit my web page ");
  PrintText("EUSKAL HERRIAN eginiko jokutso bat.            VORTAKI Zep(1998)");
  EndProgram();
}

}  // namespace vortaki
