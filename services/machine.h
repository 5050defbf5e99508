// The services of one run of the program, wired to one host.
#pragma once

#include "seam/host.h"
#include "services/colour_random.h"
#include "services/game_clock.h"
#include "services/keyboard.h"
#include "services/screen.h"
#include "services/speaker.h"
#include "services/text_console.h"

namespace vortaki {

// Builds the services on a host it does not own, which must outlive it because the destructor
// still calls it.
struct Machine {
  explicit Machine(Host& h)
      : host(h), screen(h), text(screen), speaker(h), keyboard(h), clock(h, keyboard) {
    host.attach(&keyboard, &screen, &speaker);
  }
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;
  // Detaches before the members are destroyed, so the host keeps no pointers to them.
  ~Machine() { host.attach(nullptr, nullptr, nullptr); }

  Host& host;
  // Members are constructed in declaration order: screen must precede text, and keyboard must
  // precede clock.
  Screen screen;
  TextConsole text;
  Speaker speaker;
  Keyboard keyboard;
  GameClock clock;
  ColourRandom random;
};

}  // namespace vortaki
