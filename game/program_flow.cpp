// The program flow: the entry points of the one main loop (start-up, the
// restart point, the menu loop, the play screen, the play loop with its stage
// clock) and the single error handler that every GameError ends in.
#include "game/program_flow.h"

#include <cmath>
#include <string>

#include "game/game_state.h"
#include "game/image_stores.h"
#include "game/shot.h"
#include "game/stages.h"
#include "game/steps.h"
#include "screens/instructions.h"
#include "screens/options.h"
#include "screens/play_screen.h"
#include "screens/title.h"
#include "screens/victory.h"
#include "services/game_error.h"
#include "services/rounding.h"

namespace vortaki {

void SetStartUpValues() {
  Step(); gs.colourCount = 3;
  Step(); gs.aimX = 360;
  Step(); gs.aimY = 440;
  Step(); gs.speedDiv = 15;
  Step(); gs.fxOn = 1;
  Step(); gs.musicOn = 1;
  Step(); gs.aimStep = 3;
  Step(); gs.level = 1;
}

namespace {

// The two trap handlers do nothing but move the aim and return.
void LeftTrapHandler() {
  Step();
  AimLeft();
}

void RightTrapHandler() {
  Step();
  AimRight();
}

// Done once per run, before the first StartUp: the stores live for the whole run.
void AllocateAlienStores() {
  for (int n = 1; n <= 15; ++n) {
    Step();
    gs.alienSprites[static_cast<std::size_t>(n)] = CreateImageStore(kAlienStoreBytes);
    gs.alienSprites[static_cast<std::size_t>(n)].setFigure(n);  // so the screen knows its faces
  }
}

// Start-up from the installation of the error handler on: the resume point
// for every error but code 5, so the options return to their defaults.
Entry StartUp() {
  SetStartUpValues();
  TrapsOn();
  Step(); M().keyboard.setTrapHandler(kTrapLeft, &LeftTrapHandler);
  Step(); M().keyboard.setTrapHandler(kTrapRight, &RightTrapHandler);
  return Entry::RestartPoint;
}

Entry RestartPoint() {
  SetMode(ScreenMode::Graphics640x480);
  Step(); grid.clear();
  Step(); PickColour();
  Step(); BuildAlienSprites();
  Step(); gs.gameOver = 0;
  Step();
  if (gs.continueFlag == 1) return Entry::PlayScreen;  // the traps stay as they are
  TrapsOff();
  Step(); ShowTitle();
  return Entry::MenuLoop;
}

Entry MenuLoop() {
  for (;;) {
    Step(); PulseStep(gs.pulse, 5);
    Step(); gs.menuKey = PollKey();
    Step();
    if (gs.menuKey.empty()) continue;
    Step();
    if (gs.menuKey == "1") return Entry::PlayScreen;
    Step();
    if (gs.menuKey == "2") {
      Step(); ShowInstructions();
    }
    Step();
    if (gs.menuKey == "3") {
      Step(); ShowOptions();
    }
    Step();
    if (gs.menuKey == "4") {
      Step(); QuitGame();
      return Entry::End;
    }
  }
}

Entry PlayScreen() {
  Step(); DrawPlayScreen();
  Step();
  return BuildStage();
}

Entry PlayLoopEntry() {
  TrapsOn();
  Step(); gs.stageStart = Seconds();
  return Entry::PlayCycle;
}

// Whole seconds since the stage clock started. The time of day falls back to
// 0 at midnight; a stage played across it counts on from the day before, so
// it still times out and its bonus stays within the 150 seconds.
double SecondsElapsed() {
  double elapsed = static_cast<double>(Seconds()) - gs.stageStart;
  if (elapsed < 0) elapsed += 86400;
  return std::floor(elapsed);
}

Entry PlayCycle() {
  for (;;) {
    Step();
    if (gs.gameOver == 1) {
      TrapsOff();
      return Entry::RestartPoint;
    }
    // The value shown is the one computed in the previous cycle.
    Locate(12, 12);
    PrintNumber(gs.timeLeft);
    Step(); gs.timeLeft = f32(150 - SecondsElapsed());
    Step();
    if (gs.timeLeft <= 0) {
      TrapsOff();
      Step(); GameOver();
    }
    Step();
    if (gs.timeLeft < 10) {
      const double freqHz = 3 * SecondsElapsed() + 237;
      Tone(freqHz, f32(0.04 * gs.fxOn));
    }
    Step();
    if (gs.gameOver == 1) {
      TrapsOff();
      return Entry::RestartPoint;
    }
    Step();
    if (gs.level > gs.builtLevel) {
      Step();
      return BuildStage();
    }
    Step(); const std::string key = PollKey();
    Step();
    if (key == " ") {
      Step(); FireShot();
      Step(); PickColour();
    }
  }
}

// Marks the error handler as running for exactly as long as it runs, also
// when a host stop passes through it.
struct ErrorHandlerRunning {
  ErrorHandlerRunning() { M().keyboard.setErrorHandlerRunning(true); }
  ~ErrorHandlerRunning() { M().keyboard.setErrorHandlerRunning(false); }
  ErrorHandlerRunning(const ErrorHandlerRunning&) = delete;
  ErrorHandlerRunning& operator=(const ErrorHandlerRunning&) = delete;
};

Entry ErrorHandler(const GameError& error) {
  const ErrorHandlerRunning running;
  if (error.code() == kIllegalFunctionCall) {
    // In practice an alien that flew off the top: the stage clock starts
    // again, and the colour draw after the shot is skipped.
    Beep();
    TrapsOn();
    return Entry::PlayLoopEntry;
  }
  return Entry::StartUp;
}

Entry Run(Entry entry) {
  switch (entry) {
    case Entry::StartUp: return StartUp();
    case Entry::RestartPoint: return RestartPoint();
    case Entry::MenuLoop: return MenuLoop();
    case Entry::PlayScreen: return PlayScreen();
    case Entry::PlayLoopEntry: return PlayLoopEntry();
    case Entry::PlayCycle: return PlayCycle();
    case Entry::End: break;
  }
  return Entry::End;
}

}  // namespace

void RunProgram(Machine& machine) {
  const MachineBinding binding(machine);
  ResetGameState();
  bool storesAllocated = false;
  Entry next = Entry::StartUp;
  while (next != Entry::End) {
    try {
      if (!storesAllocated) {
        AllocateAlienStores();
        storesAllocated = true;
      }
      next = Run(next);
    } catch (const GameError& e) {
      next = ErrorHandler(e);
    }
  }
}

}  // namespace vortaki
