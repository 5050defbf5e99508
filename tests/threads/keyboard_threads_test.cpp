// Presses from a real second thread (as the window host's event thread
// sends them) while the game thread dispatches traps and polls the buffer.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "host/headless/headless_host.h"
#include "services/keyboard.h"

namespace vortaki {
namespace {

std::atomic<int> gLeftRuns{0};
std::atomic<int> gRightRuns{0};
std::atomic<bool> gHandlerOffThread{false};
std::thread::id gGameThread;

void CheckThread() {
  if (std::this_thread::get_id() != gGameThread) gHandlerOffThread = true;
}
void Left() {
  CheckThread();
  ++gLeftRuns;
}
void Right() {
  CheckThread();
  ++gRightRuns;
}

KeyEvent Char(char c) { return KeyEvent{0, false, c, false}; }
KeyEvent Keypad4() { return KeyEvent{scan::kKeypad4, false, 0, false}; }
KeyEvent Keypad6() { return KeyEvent{scan::kKeypad6, false, 0, false}; }

constexpr int kRounds = 20'000;

// A keyboard on the headless host with both aiming handlers bound, the test's
// own thread standing in for the game thread.
struct KeyboardThreads : ::testing::Test {
  KeyboardThreads() {
    gLeftRuns = 0;
    gRightRuns = 0;
    gHandlerOffThread = false;
    gGameThread = std::this_thread::get_id();
    keyboard.setTrapHandler(kTrapLeft, Left);
    keyboard.setTrapHandler(kTrapRight, Right);
  }
  HeadlessHost host;
  Keyboard keyboard{host};
};

TEST_F(KeyboardThreads, PressesFromAnotherThreadRunHandlersOnlyOnTheGameThread) {
  keyboard.trapsOn();

  std::atomic<bool> done{false};
  std::thread events([&] {
    for (int i = 0; i < kRounds; ++i) {
      keyboard.press(Keypad4());
      keyboard.press(Char(static_cast<char>('a' + i % 26)));
      keyboard.press(Keypad6());
    }
    done = true;
  });

  std::vector<char> polled;
  auto gameStep = [&] {
    keyboard.dispatchPoint();
    const std::string k = keyboard.pollKey();
    if (!k.empty()) {
      ASSERT_EQ(k.size(), 1u);  // trap keys never reach the buffer while the traps are on
      polled.push_back(k[0]);
    }
  };
  while (!done) gameStep();
  events.join();
  for (int i = 0; i < 2 * kKeyBufferCapacity; ++i) gameStep();

  EXPECT_FALSE(gHandlerOffThread);
  EXPECT_EQ(keyboard.pressCount(), 3u * kRounds);
  // Presses that came before a handler ran count once; the last always runs.
  EXPECT_GE(gLeftRuns, 1);
  EXPECT_LE(gLeftRuns, kRounds);
  EXPECT_GE(gRightRuns, 1);
  EXPECT_LE(gRightRuns, kRounds);
  // Only the letters were buffered (some may have been dropped while it was full).
  ASSERT_FALSE(polled.empty());
  EXPECT_LE(polled.size(), static_cast<std::size_t>(kRounds));
  for (char c : polled) EXPECT_TRUE(c >= 'a' && c <= 'z') << static_cast<int>(c);
  const int leftAfterDrain = gLeftRuns;
  keyboard.dispatchPoint();
  EXPECT_EQ(gLeftRuns, leftAfterDrain);
}

TEST_F(KeyboardThreads, SwitchingTrapsWhilePressesArrive) {
  std::atomic<bool> done{false};
  std::thread events([&] {
    for (int i = 0; i < kRounds; ++i) keyboard.press(i % 2 == 0 ? Keypad4() : Keypad6());
    done = true;
  });

  int buffered = 0;
  for (int i = 0; !done; ++i) {
    if (i % 3 == 0) keyboard.trapsOn();
    if (i % 7 == 0) keyboard.trapsOff();
    keyboard.dispatchPoint();
    if (!keyboard.pollKey().empty()) ++buffered;
  }
  events.join();
  while (!keyboard.pollKey().empty()) ++buffered;

  EXPECT_FALSE(gHandlerOffThread);
  // Each press was either swallowed by a trap or buffered (or dropped when full).
  EXPECT_LE(buffered + gLeftRuns + gRightRuns, kRounds);
  keyboard.trapsOff();
  keyboard.dispatchPoint();  // nothing left queued once the traps are off
}

}  // namespace
}  // namespace vortaki
