// Gamepad buttons and stick as PC key presses, with the keyboard's repeat.
#include "host/window/window_gamepad.h"

#include "host/window/window_keys.h"

namespace vortaki {

namespace {

// Numbered just past SDL's own buttons, so a stick direction goes through the same press, release
// and repeat path as a button without clashing with one.
constexpr int kStickLeft = SDL_CONTROLLER_BUTTON_MAX;
constexpr int kStickRight = SDL_CONTROLLER_BUTTON_MAX + 1;
// The stick counts as pushed past half way, and as back once under a third:
// no chatter at the edge.
constexpr int kStickPush = 16384;
constexpr int kStickBack = 10923;

// An input is a pad id and an input of that pad in one number.
int inputId(SDL_JoystickID pad, int input) { return pad * 64 + input; }
// Undoes inputId for the input alone, which holds while inputs stay below 64: pad 2, input 14
// gives 142, and 142 % 64 is 14 again.
int inputOf(int id) { return id % 64; }

// Holds for '1' to '9' only, whose scan codes run on from 0x02: '5' gives 0x06.
KeyEvent digit(char c) { return KeyEvent{static_cast<std::uint8_t>(0x02 + (c - '1')), false, c, false}; }

}  // namespace

// Takes the repeat over from whatever input was held before, and starts the long delay afresh.
void Typematic::press(int id, Nanos now) {
  held_ = id;
  next_ = now + kDelay;
}

// Letting go of an earlier input leaves the repeat of the latest one running.
void Typematic::release(int id) {
  if (held_ == id) held_.reset();
}

// Looked at 700 ms after the press, the first repeat is 200 ms late: two whole periods fit in, so
// 3 are due (at 500, 592 and 683 ms) and the next falls at about 775 ms. Stepping by whole
// periods, not from `now`, keeps a late look from shifting the rhythm. `id` is left alone when
// nothing is due.
int Typematic::due(Nanos now, int& id) {
  if (!held_ || now < next_) return 0;
  const Nanos late = now - next_;
  const int n = static_cast<int>(late / kPeriod) + 1;
  next_ += n * kPeriod;
  id = *held_;
  return n;
}

std::optional<Nanos> Typematic::next() const {
  if (!held_) return std::nullopt;
  return next_;
}

// The pads are closed while the subsystem that owns them is still up.
Gamepads::~Gamepads() {
  for (auto& [id, pad] : pads_) SDL_GameControllerClose(pad);
  if (started_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

bool Gamepads::start() {
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) return false;
  started_ = true;
  // The pads plugged in now arrive as SDL_CONTROLLERDEVICEADDED too.
  return true;
}

void Gamepads::handle(const SDL_Event& event, Nanos now) {
  switch (event.type) {
    case SDL_CONTROLLERDEVICEADDED: {
      // Here `which` is a device index, in the removal event an instance id. A pad already open is
      // not opened twice.
      if (SDL_GameControllerFromInstanceID(SDL_JoystickGetDeviceInstanceID(event.cdevice.which)) != nullptr) break;
      if (SDL_GameController* pad = SDL_GameControllerOpen(event.cdevice.which)) {
        pads_[SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad))] = pad;
      }
      break;
    }
    case SDL_CONTROLLERDEVICEREMOVED: {
      const auto it = pads_.find(event.cdevice.which);
      if (it == pads_.end()) break;
      // Whatever it held is let go.
      for (int input = 0; input <= kStickRight; ++input) typematic_.release(inputId(it->first, input));
      stickDirection_.erase(it->first);
      SDL_GameControllerClose(it->second);
      pads_.erase(it);
      break;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      if (pads_.count(event.cbutton.which) != 0) {
        input(event.cbutton.which, event.cbutton.button, event.type == SDL_CONTROLLERBUTTONDOWN, now);
      }
      break;
    case SDL_CONTROLLERAXISMOTION:
      if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX && pads_.count(event.caxis.which) != 0) {
        stick(event.caxis.which, event.caxis.value, now);
      }
      break;
    default:
      break;
  }
}

void Gamepads::stick(SDL_JoystickID pad, Sint16 value, Nanos now) {
  int& direction = stickDirection_[pad];
  // Between the two thresholds the direction stays as it was: 12000 keeps a stick pushed right at
  // right, but does not push a centred one.
  int wanted = direction;
  if (value <= -kStickPush) wanted = -1;
  else if (value >= kStickPush) wanted = 1;
  else if (value > -kStickBack && value < kStickBack) wanted = 0;
  if (wanted == direction) return;
  // A swing straight from left to right lets go of the left before it presses the right.
  if (direction != 0) input(pad, direction < 0 ? kStickLeft : kStickRight, false, now);
  direction = wanted;
  if (direction != 0) input(pad, direction < 0 ? kStickLeft : kStickRight, true, now);
}

void Gamepads::input(SDL_JoystickID pad, int in, bool down, Nanos now) {
  const int id = inputId(pad, in);
  // A release sends no key; it only ends the repeat.
  if (!down) {
    typematic_.release(id);
    return;
  }
  send(in);
  typematic_.press(id, now);
}

void Gamepads::repeat(Nanos now) {
  int id = 0;
  // Repeats missed since the last call go out together, all for the one held input.
  for (int n = typematic_.due(now, id); n > 0; --n) send(inputOf(id));
}

// The default table: the README and the settings file show it.
void Gamepads::send(int in) {
  switch (in) {
    case kStickLeft:
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: sink_(boundKeyEvent(GameKey::AimLeft)); break;
    case kStickRight:
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: sink_(boundKeyEvent(GameKey::AimRight)); break;
    case SDL_CONTROLLER_BUTTON_A: sink_(boundKeyEvent(GameKey::Fire)); break;
    case SDL_CONTROLLER_BUTTON_START: sink_(digit('1')); break;
    case SDL_CONTROLLER_BUTTON_X: sink_(digit('2')); break;
    case SDL_CONTROLLER_BUTTON_Y: sink_(digit('3')); break;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: sink_(digit('4')); break;
    case SDL_CONTROLLER_BUTTON_B: sink_(digit('5')); break;
    case SDL_CONTROLLER_BUTTON_BACK: sink_(KeyEvent{0x01, false, 27, false}); break;  // any other key: Esc
    default: break;
  }
}

}  // namespace vortaki
