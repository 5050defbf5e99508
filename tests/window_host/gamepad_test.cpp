// Gamepads as PC keys, through SDL's own game-controller API with one of its
// virtual pads: plugged in and out, d-pad, stick and buttons, and the
// keyboard's repeat while an input is held.
#include <gtest/gtest.h>

#include <SDL.h>

#include <vector>

#include "host/window/window_gamepad.h"
#include "tests/support/virtual_pad.h"

namespace vortaki {
namespace {

constexpr Nanos kMs = 1'000'000;

TEST(Typematic, TheKeyPressedLastRepeatsAfterTheDelayAtTheRateWhileHeld) {
  Typematic t;
  int id = -1;
  t.press(7, 0);
  EXPECT_EQ(t.due(Typematic::kDelay - 1, id), 0);
  EXPECT_EQ(t.due(Typematic::kDelay, id), 1);
  EXPECT_EQ(id, 7);
  // 10.9 a second: ten more in the next 0.92 s, whenever they are asked for.
  EXPECT_EQ(t.due(Typematic::kDelay + 920 * kMs, id), 10);
  t.press(8, 2000 * kMs);  // another key: it alone repeats, after its own delay
  EXPECT_EQ(t.due(2499 * kMs, id), 0);
  t.release(7);  // the earlier key's release changes nothing
  EXPECT_EQ(t.due(2500 * kMs, id), 1);
  EXPECT_EQ(id, 8);
  t.release(8);
  EXPECT_EQ(t.due(9000 * kMs, id), 0);
  EXPECT_FALSE(t.next());
}

class VirtualPad : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(SDL_Init(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
    ASSERT_TRUE(pads_.start());
    index_ = testing::attachVirtualPad();
    ASSERT_GE(index_, 0) << SDL_GetError();
    joystick_ = SDL_JoystickOpen(index_);  // our handle, to move its inputs
    ASSERT_NE(joystick_, nullptr);
    pump(0);
  }

  void TearDown() override {
    if (joystick_ != nullptr) SDL_JoystickClose(joystick_);
    if (index_ >= 0) SDL_JoystickDetachVirtual(index_);
    pump(0);
    SDL_Quit();
  }

  // Lets SDL turn the pad's state into events, and hands them over at `now`.
  void pump(Nanos now) {
    SDL_Event e;
    while (SDL_PollEvent(&e) != 0) pads_.handle(e, now);
  }
  void button(SDL_GameControllerButton b, bool down, Nanos now) {
    SDL_JoystickSetVirtualButton(joystick_, b, down ? 1 : 0);
    pump(now);
  }
  void stick(Sint16 x, Nanos now) {
    SDL_JoystickSetVirtualAxis(joystick_, SDL_CONTROLLER_AXIS_LEFTX, x);
    pump(now);
  }
  std::vector<KeyEvent> take() { return std::exchange(keys_, {}); }

  std::vector<KeyEvent> keys_;
  Gamepads pads_{[this](const KeyEvent& k) { keys_.push_back(k); }};
  int index_ = -1;
  SDL_Joystick* joystick_ = nullptr;
};

TEST_F(VirtualPad, ButtonsGiveTheirKeysByTheDefaultTable) {
  struct Case {
    const char* name;
    SDL_GameControllerButton button;
    KeyEvent key;
  };
  const Case cases[] = {
      {"d-pad left: keypad 4", SDL_CONTROLLER_BUTTON_DPAD_LEFT, {0x4B, false, 0, false}},
      {"d-pad right: keypad 6", SDL_CONTROLLER_BUTTON_DPAD_RIGHT, {0x4D, false, 0, false}},
      {"A: space", SDL_CONTROLLER_BUTTON_A, {0x39, false, ' ', false}},
      {"Start: 1", SDL_CONTROLLER_BUTTON_START, {0x02, false, '1', false}},
      {"X: 2", SDL_CONTROLLER_BUTTON_X, {0x03, false, '2', false}},
      {"Y: 3", SDL_CONTROLLER_BUTTON_Y, {0x04, false, '3', false}},
      {"left shoulder: 4", SDL_CONTROLLER_BUTTON_LEFTSHOULDER, {0x05, false, '4', false}},
      {"B: 5", SDL_CONTROLLER_BUTTON_B, {0x06, false, '5', false}},
      {"Back: any other key", SDL_CONTROLLER_BUTTON_BACK, {0x01, false, 27, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    button(c.button, true, 0);
    button(c.button, false, 0);
    const std::vector<KeyEvent> keys = take();
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0].scanCode, c.key.scanCode);
    EXPECT_EQ(keys[0].extended, c.key.extended);
    EXPECT_EQ(keys[0].character, c.key.character);
  }
}

TEST_F(VirtualPad, AHeldStickRepeatsLikeAHeldKeyAndUnpluggingLetsGo) {
  stick(-12000, 0);  // not past half way
  EXPECT_TRUE(take().empty());
  stick(-30000, 0);
  stick(-28000, 100 * kMs);  // still pushed: no new press
  pads_.repeat(Typematic::kDelay - 1);
  ASSERT_EQ(take().size(), 1u);
  pads_.repeat(Typematic::kDelay + 3 * Typematic::kPeriod);
  const std::vector<KeyEvent> held = take();
  ASSERT_EQ(held.size(), 4u);
  for (const KeyEvent& k : held) EXPECT_EQ(k.scanCode, 0x4B);
  stick(30000, 2000 * kMs);  // across to the right: one keypad 6 at once
  const std::vector<KeyEvent> across = take();
  ASSERT_EQ(across.size(), 1u);
  EXPECT_EQ(across[0].scanCode, 0x4D);

  SDL_JoystickClose(joystick_);
  joystick_ = nullptr;
  ASSERT_EQ(SDL_JoystickDetachVirtual(index_), 0);
  index_ = -1;
  pump(2100 * kMs);
  pads_.repeat(5000 * kMs);
  EXPECT_TRUE(take().empty()) << "an unplugged pad's stick still repeated";
  EXPECT_FALSE(pads_.nextRepeat());
}

}  // namespace
}  // namespace vortaki
