// A whole game started, aimed and fired from a gamepad: SDL's virtual pad
// through the game-controller API into the window host, the real game on its
// thread in real time, its pictures taken as the window takes them.
#include <gtest/gtest.h>

#include <SDL.h>

#include <memory>
#include <thread>

#include "game/program_flow.h"
#include "host/picture/picture.h"
#include "host/window/window_clock.h"
#include "host/window/window_gamepad.h"
#include "tests/support/virtual_pad.h"
#include "host/window/window_host.h"
#include "services/machine.h"
#include "tests/support/x_session.h"

namespace vortaki {
namespace {

using namespace std::chrono_literals;
using testing::Picture;

struct Silence : SoundSink {
  void sound(std::uint64_t, int) override {}
};

class PadGame : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(SDL_Init(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
    host_.startPlayback();
    game_ = std::thread([this] {
      try {
        Machine machine(host_);
        RunProgram(machine);
      } catch (const ProgramStop&) {
      }
      host_.gameFinished();
    });
    ASSERT_TRUE(pads_.start());
    const int index = testing::attachVirtualPad();
    ASSERT_GE(index, 0) << SDL_GetError();
    joystick_ = SDL_JoystickOpen(index);
    ASSERT_NE(joystick_, nullptr);
    pump();
  }

  void TearDown() override {
    host_.requestStop();
    if (game_.joinable()) game_.join();
    host_.stopPlayback();
    if (joystick_ != nullptr) SDL_JoystickClose(joystick_);
    SDL_Quit();
  }

  void pump() {
    SDL_Event e;
    while (SDL_PollEvent(&e) != 0) pads_.handle(e, clock_.now());
  }

  void press(SDL_GameControllerButton b) {
    for (const Uint8 state : {Uint8{1}, Uint8{0}}) {
      SDL_JoystickSetVirtualButton(joystick_, b, state);
      pump();
      std::this_thread::sleep_for(60ms);
    }
  }

  // The picture the window would show now.
  Picture picture() {
    host_.requestFrame();
    host_.takeFrame(frame_, 100'000'000);
    Picture p;
    frameToRgb(*frame_, p.rgb, p.width, p.height);
    return p;
  }

  // Looks again and again: on a loaded machine a picture may come late, and
  // the one before it is then seen once more.
  template <typename Test>
  bool waitFor(Test test, std::chrono::seconds limit) {
    for (const auto until = std::chrono::steady_clock::now() + limit; std::chrono::steady_clock::now() < until;) {
      if (test(picture())) return true;
      std::this_thread::sleep_for(100ms);
    }
    return false;
  }

  RealClock clock_;
  Silence silence_;
  WindowHost host_{clock_, silence_, TimeOfDay{}};
  std::thread game_;
  Gamepads pads_{[this](const KeyEvent& k) { host_.pressKey(k); }};
  SDL_Joystick* joystick_ = nullptr;
  std::unique_ptr<Frame> frame_ = std::make_unique<Frame>();
};

TEST_F(PadGame, TheDpadTypesNoDigitOnTheMenuStartPlaysTheDpadAimsAndAFires) {
  ASSERT_TRUE(waitFor([](const Picture& p) { return p.lit(218, 66, 412, 96) > 1000 && p.lit(250, 140, 340, 160) > 50; },
                      40s))
      << "no menu";
  // Keypad 4 as a stand-in sends no "4", whatever Num Lock says: the menu
  // stays for Start.
  press(SDL_CONTROLLER_BUTTON_DPAD_LEFT);
  press(SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
  press(SDL_CONTROLLER_BUTTON_START);
  ASSERT_TRUE(waitFor([](const Picture& p) { return p.lit(220, 430, 500, 480) > 20 && p.lit(40, 80, 180, 200) > 50; },
                      20s))
      << "Start did not begin a game (the d-pad quit?)";
  std::this_thread::sleep_for(1500ms);
  const Picture before = picture();
  for (int i = 0; i < 5; ++i) press(SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
  Picture aimed;
  const bool turned = waitFor(
      [&](const Picture& p) {
        aimed = p;
        return p.differences(before, 220, 400, 500, 480) > 20;
      },
      10s);
  EXPECT_TRUE(turned) << "the d-pad did not turn the cannon";

  press(SDL_CONTROLLER_BUTTON_A);
  // The shot leaves the cannon and lands or flies off: the playfield changes.
  EXPECT_TRUE(waitFor([&](const Picture& p) { return p.differences(aimed, 220, 40, 500, 400) > 100; }, 10s))
      << "A did not fire";
}

}  // namespace
}  // namespace vortaki
