// The keyboard: polling of the buffer, and the dispatch rules of the two
// aiming traps (keypad 4 = trap 12, keypad 6 = trap 13).
#include "services/keyboard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/headless/headless_host.h"
#include "host/pacing_costs.h"

namespace vortaki {
namespace {

KeyEvent Char(char c) { return KeyEvent{0, false, c, false}; }
KeyEvent Keypad4() { return KeyEvent{scan::kKeypad4, false, 0, false}; }  // Num Lock off
KeyEvent Keypad6() { return KeyEvent{scan::kKeypad6, false, 0, false}; }
KeyEvent Keypad4NumLock() { return KeyEvent{scan::kKeypad4, false, '4', false}; }
KeyEvent Shift() { return KeyEvent{0x2A, false, 0, true}; }

std::string Code(std::uint8_t scanCode) { return std::string(1, '\0') + static_cast<char>(scanCode); }

// Handlers are plain function pointers, so what they do goes through globals.
std::vector<std::string> gLog;
Keyboard* gKeyboard = nullptr;
int gRightRuns = 0;

void Left() { gLog.push_back("L"); }
void Right() { gLog.push_back("R"); }

// Keypad 6 three more times while its own handler runs, with a dispatch point between.
void RightPressedAgain() {
  gLog.push_back("R+");
  if (++gRightRuns == 1) {
    for (int i = 0; i < 3; ++i) gKeyboard->press(Keypad6());
    gKeyboard->dispatchPoint();
  }
  gLog.push_back("R-");
}

// Keypad 4 during the keypad-6 handler: AimLeft's turn comes at the next point inside.
void RightWithLeftInside() {
  gLog.push_back("R+");
  gKeyboard->press(Keypad4());
  gKeyboard->dispatchPoint();
  gLog.push_back("R-");
}

class KeyboardTest : public ::testing::Test {
 protected:
  KeyboardTest() {
    gLog.clear();
    gRightRuns = 0;
    gKeyboard = &keyboard;
  }
  ~KeyboardTest() override { gKeyboard = nullptr; }

  void bindAimHandlers() {
    keyboard.setTrapHandler(kTrapLeft, Left);
    keyboard.setTrapHandler(kTrapRight, Right);
  }
  // Dispatch points until nothing more runs (a bound keeps a fault from looping).
  void drain() {
    for (int i = 0; i < 10; ++i) keyboard.dispatchPoint();
  }
  std::vector<std::string> log() const { return gLog; }
  using Log = std::vector<std::string>;

  HeadlessHost host;
  Keyboard keyboard{host};
};

TEST_F(KeyboardTest, PollWithNothingPendingIsEmptyAndCostsOnePoll) {
  EXPECT_EQ(keyboard.pollKey(), "");
  EXPECT_EQ(host.now(), pacing::kKeyPoll);
}

TEST_F(KeyboardTest, PressesReadAsCharacterOrTwoCharacterCode) {
  struct Case {
    const char* name;
    KeyEvent key;
    std::string expected;
  };
  const Case cases[] = {
      {"letter", Char('a'), "a"},
      {"space", Char(' '), " "},
      {"F1 has no character", KeyEvent{scan::kF1, false, 0, false}, Code(scan::kF1)},
      {"keypad 4, Num Lock on", Keypad4NumLock(), "4"},
      {"keypad 6, Num Lock off", Keypad6(), Code(scan::kKeypad6)},
      {"cursor left", KeyEvent{scan::kLeft, true, 0, false}, Code(scan::kLeft)},
      {"cursor up", KeyEvent{scan::kUp, true, 0, false}, Code(scan::kUp)},
      {"Shift alone types nothing", Shift(), ""},
  };
  for (const Case& c : cases) {
    keyboard.press(c.key);
    EXPECT_EQ(keyboard.pollKey(), c.expected) << c.name;
    EXPECT_EQ(keyboard.pollKey(), "") << c.name;
  }
  EXPECT_EQ(keyboard.pressCount(), std::size(cases));
}

TEST_F(KeyboardTest, BufferHoldsSixtyFourPressesAndDropsTheRestUntilThereIsRoom) {
  for (int i = 0; i < kKeyBufferCapacity + 6; ++i) keyboard.press(Char(static_cast<char>('!' + i)));
  EXPECT_EQ(keyboard.pressCount(), static_cast<std::uint64_t>(kKeyBufferCapacity + 6));

  EXPECT_EQ(keyboard.pollKey(), "!");
  keyboard.press(Char('~'));  // one place free again
  for (int i = 1; i < kKeyBufferCapacity; ++i) {
    ASSERT_EQ(keyboard.pollKey(), std::string(1, static_cast<char>('!' + i))) << i;
  }
  EXPECT_EQ(keyboard.pollKey(), "~");
  EXPECT_EQ(keyboard.pollKey(), "");
}

TEST_F(KeyboardTest, TrapKeysReachPollWhileTrapsAreOffAndAreSwallowedOnceOn) {
  bindAimHandlers();
  keyboard.press(Keypad4NumLock());
  keyboard.press(Keypad6());
  drain();
  EXPECT_EQ(keyboard.pollKey(), "4");
  EXPECT_EQ(keyboard.pollKey(), Code(scan::kKeypad6));
  EXPECT_EQ(log(), Log{});

  keyboard.trapsOn();
  keyboard.press(Keypad4NumLock());
  keyboard.press(KeyEvent{scan::kKeypad6, false, '6', false});
  EXPECT_EQ(keyboard.pollKey(), "");
  drain();
  EXPECT_EQ(log(), (Log{"L", "R"}));
}

TEST_F(KeyboardTest, CursorBlockArrowsNeverTrap) {
  bindAimHandlers();
  keyboard.trapsOn();
  keyboard.press(KeyEvent{scan::kLeft, true, 0, false});
  keyboard.press(KeyEvent{scan::kRight, true, 0, false});
  drain();
  EXPECT_EQ(log(), Log{});
  EXPECT_EQ(keyboard.pollKey(), Code(scan::kLeft));
  EXPECT_EQ(keyboard.pollKey(), Code(scan::kRight));
}

TEST_F(KeyboardTest, OneHandlerPerDispatchPointAndTwelveBeforeThirteen) {
  bindAimHandlers();
  keyboard.trapsOn();
  keyboard.press(Keypad6());
  keyboard.press(Keypad4());
  keyboard.press(Keypad6());  // already pending: counts once
  keyboard.dispatchPoint();
  EXPECT_EQ(log(), Log{"L"});
  keyboard.dispatchPoint();
  EXPECT_EQ(log(), (Log{"L", "R"}));
  drain();
  EXPECT_EQ(log(), (Log{"L", "R"}));
}

TEST_F(KeyboardTest, PressesDuringTheirOwnHandlerRunItOnceMoreAfterwards) {
  keyboard.setTrapHandler(kTrapRight, RightPressedAgain);
  keyboard.trapsOn();
  keyboard.press(Keypad6());
  keyboard.dispatchPoint();
  EXPECT_EQ(log(), (Log{"R+", "R-"}));  // the held trap did not run inside itself
  drain();
  EXPECT_EQ(log(), (Log{"R+", "R-", "R+", "R-"}));
  EXPECT_EQ(keyboard.pollKey(), "");  // the presses were swallowed, not buffered
}

TEST_F(KeyboardTest, OtherTrapRunsAtTheFirstDispatchPointInsideAHandler) {
  keyboard.setTrapHandler(kTrapLeft, Left);
  keyboard.setTrapHandler(kTrapRight, RightWithLeftInside);
  keyboard.trapsOn();
  keyboard.press(Keypad6());
  keyboard.dispatchPoint();
  EXPECT_EQ(log(), (Log{"R+", "L", "R-"}));
  drain();
  EXPECT_EQ(log(), (Log{"R+", "L", "R-"}));
}

TEST_F(KeyboardTest, TrapsOffDropsPendingPresses) {
  bindAimHandlers();
  keyboard.trapsOn();
  keyboard.press(Keypad4());
  keyboard.trapsOff();
  keyboard.trapsOn();
  drain();
  EXPECT_EQ(log(), Log{});
  EXPECT_EQ(keyboard.pollKey(), "");
}

TEST_F(KeyboardTest, NothingRunsWhileTheErrorHandlerRuns) {
  bindAimHandlers();
  keyboard.trapsOn();
  keyboard.press(Keypad4());
  keyboard.setErrorHandlerRunning(true);
  keyboard.dispatchPoint();
  EXPECT_EQ(log(), Log{});
  EXPECT_EQ(host.now(), pacing::kDispatchPoint);  // the step itself still counts
  keyboard.setErrorHandlerRunning(false);
  keyboard.dispatchPoint();
  EXPECT_EQ(log(), Log{"L"});
}

TEST_F(KeyboardTest, PressBeforeAHandlerIsBoundRunsOnceBound) {
  // The start-up order: traps on first, handlers bound after.
  keyboard.trapsOn();
  keyboard.press(Keypad4());
  keyboard.press(Keypad4());
  drain();
  EXPECT_EQ(keyboard.pollKey(), "");
  keyboard.setTrapHandler(kTrapLeft, Left);
  drain();
  EXPECT_EQ(log(), Log{"L"});
}

TEST_F(KeyboardTest, PendingMarkSurvivesTrapsOnAgain) {
  // trapsOn while a trap waits must not queue it twice.
  bindAimHandlers();
  keyboard.trapsOn();
  keyboard.press(Keypad6());
  keyboard.trapsOn();
  drain();
  EXPECT_EQ(log(), Log{"R"});
}

TEST_F(KeyboardTest, KeysDeliveredByTheHostAtStepsArePolled) {
  host.attach(&keyboard, nullptr, nullptr);
  host.scheduleKey(pacing::kDispatchPoint, Char('x'));
  EXPECT_EQ(keyboard.pollKey(), "");
  keyboard.dispatchPoint();
  EXPECT_EQ(keyboard.pollKey(), "x");
  host.attach(nullptr, nullptr, nullptr);
}

}  // namespace
}  // namespace vortaki
