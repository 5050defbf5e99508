// Gamepads through SDL's game-controller API, as keys of the PC keyboard:
// the d-pad and the left stick aim (keypad 4 / 6), A fires (space), the
// other buttons give the menu, options and prompt keys. A held input repeats
// as a held PC key does. Pads plugged in and out while the game runs are
// picked up and dropped. Main thread only.
#pragma once

#include <SDL.h>

#include <functional>
#include <map>
#include <optional>

#include "seam/key_event.h"
#include "seam/time_base.h"

namespace vortaki {

// The PC keyboard's typematic repeat at its power-on setting: the key held
// goes again after 500 ms, then 10.9 times a second; only the key pressed
// last repeats, and only while it is held.
class Typematic {
 public:
  static constexpr Nanos kDelay = 500'000'000;
  static constexpr Nanos kPeriod = 91'743'119;  // 1 / 10.9 s

  void press(int id, Nanos now);
  void release(int id);
  // How many repeats of the held key fell due up to `now` (its id in `id`).
  int due(Nanos now, int& id);
  // When the next repeat falls due, if a key is held.
  std::optional<Nanos> next() const;

 private:
  std::optional<int> held_;
  Nanos next_ = 0;
};

class Gamepads {
 public:
  using Sink = std::function<void(const KeyEvent&)>;
  explicit Gamepads(Sink sink) : sink_(std::move(sink)) {}
  ~Gamepads();
  Gamepads(const Gamepads&) = delete;
  Gamepads& operator=(const Gamepads&) = delete;

  // Opens the pads already plugged in; false when SDL's controller support
  // cannot start.
  bool start();
  // Plugging, buttons and the stick; other events are left alone.
  void handle(const SDL_Event& event, Nanos now);
  // Sends the repeats due at `now`.
  void repeat(Nanos now);
  std::optional<Nanos> nextRepeat() const { return typematic_.next(); }

 private:
  // A press of the pad's input `input` (an SDL_GameControllerButton, or
  // kStickLeft / kStickRight), held or let go.
  void input(SDL_JoystickID pad, int input, bool down, Nanos now);
  void stick(SDL_JoystickID pad, Sint16 value, Nanos now);
  void send(int input);

  Sink sink_;
  std::map<SDL_JoystickID, SDL_GameController*> pads_;
  std::map<SDL_JoystickID, int> stickDirection_;  // -1 left, 0, +1 right
  Typematic typematic_;
  bool started_ = false;
};

}  // namespace vortaki
