// A program's services on the headless host, bound for the game's routines,
// with the game state reset: the fixture of the game and screen tests.
#pragma once

#include "game/game_state.h"
#include "game/program_flow.h"
#include "game/steps.h"
#include "host/headless/headless_host.h"
#include "services/machine.h"

namespace vortaki::testing {

inline constexpr Nanos seconds(double s) { return static_cast<Nanos>(s * 1e9); }

// Keys as the keyboard receives them.
inline KeyEvent Char(char c) { return KeyEvent{0, false, c, false}; }
inline KeyEvent Space() { return Char(' '); }
inline KeyEvent Keypad4() { return KeyEvent{scan::kKeypad4, false, 0, false}; }  // Num Lock off
inline KeyEvent Keypad6() { return KeyEvent{scan::kKeypad6, false, 0, false}; }
inline KeyEvent ArrowLeft() { return KeyEvent{scan::kLeft, true, 0, false}; }
inline KeyEvent Shift() { return KeyEvent{0x2A, false, 0, true}; }

// What start-up sets before the title, by the game's own start-up: the
// fixtures of the game and screen tests start from here.
inline void SetStartUpDefaults() { SetStartUpValues(); }

struct HeadlessMachine {
  explicit HeadlessMachine(TimeOfDay start = {}) : host(start), machine(host), binding(machine) {
    ResetGameState();
  }
  ~HeadlessMachine() { ResetGameState(); }
  HeadlessMachine(const HeadlessMachine&) = delete;
  HeadlessMachine& operator=(const HeadlessMachine&) = delete;

  void key(double at, const KeyEvent& k) { host.scheduleKey(seconds(at), k); }

  // Runs the whole program until it ends or `until` emulated seconds have passed.
  // Returns true when it ended through the farewell page.
  bool run(double until) {
    host.stopAt(seconds(until));
    try {
      RunProgram(machine);
    } catch (const ProgramStop&) {
    }
    return host.ended();
  }

  HeadlessHost host;
  Machine machine;
  MachineBinding binding;
};

}  // namespace vortaki::testing
