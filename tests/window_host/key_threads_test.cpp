// Where the threads meet on the way of a key: the window's main thread
// presses keys into the window host while the game thread runs, and the
// keyboard, which has no lock, gets every one of them on the game thread,
// inside a host call. Also under ThreadSanitizer.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "host/window/window_host.h"
#include "services/keyboard.h"

namespace vortaki {
namespace {

using namespace std::chrono_literals;

struct SilentSound : SoundSink {
  void sound(std::uint64_t, int) override {}
};

std::atomic<int> gLeftRuns{0};
std::atomic<int> gRightRuns{0};
std::atomic<bool> gOffThread{false};
std::thread::id gGameThread;

void CheckThread() {
  if (std::this_thread::get_id() != gGameThread) gOffThread = true;
}
void Left() {
  CheckThread();
  ++gLeftRuns;
}
void Right() {
  CheckThread();
  ++gRightRuns;
}

// Notes the thread of each press before the keyboard takes it.
struct GameThreadKeys : KeySink {
  explicit GameThreadKeys(Keyboard& k) : keyboard(k) {}
  void press(const KeyEvent& key) override {
    CheckThread();
    keyboard.press(key);
  }
  Keyboard& keyboard;
};

TEST(KeyThreads, PressesFromTheMainThreadReachTheKeyboardOnlyOnTheGameThread) {
  constexpr int kRounds = 5'000;
  gLeftRuns = 0;
  gRightRuns = 0;
  gOffThread = false;
  gGameThread = std::this_thread::get_id();  // the test's thread is the game's

  RealClock clock;
  SilentSound sound;
  WindowHost host(clock, sound, TimeOfDay{});
  Keyboard keyboard(host);
  GameThreadKeys keys(keyboard);
  host.attach(&keys, nullptr, nullptr);
  host.setFastForward(true);  // no sleeps: the game runs as fast as it can meanwhile
  keyboard.setTrapHandler(kTrapLeft, Left);
  keyboard.setTrapHandler(kTrapRight, Right);
  keyboard.trapsOn();

  std::thread main([&] {
    for (int i = 0; i < kRounds; ++i) {
      host.pressKey(KeyEvent{scan::kKeypad4, false, 0, false});
      host.pressKey(KeyEvent{0x1E, false, static_cast<char>('a' + i % 26), false});
      host.pressKey(KeyEvent{scan::kKeypad6, false, 0, false});
    }
  });

  int polled = 0;
  bool onlyLetters = true;
  const auto limit = std::chrono::steady_clock::now() + 60s;
  while (keyboard.pressCount() < 3u * kRounds && std::chrono::steady_clock::now() < limit) {
    keyboard.dispatchPoint();
    const std::string k = keyboard.pollKey();
    if (!k.empty()) {
      ++polled;
      onlyLetters = onlyLetters && k.size() == 1 && k[0] >= 'a' && k[0] <= 'z';
    }
  }
  main.join();
  for (int i = 0; i < 2 * kKeyBufferCapacity; ++i) {
    keyboard.dispatchPoint();
    if (!keyboard.pollKey().empty()) ++polled;
  }

  EXPECT_FALSE(gOffThread);
  EXPECT_EQ(keyboard.pressCount(), 3u * kRounds);
  // Presses that came before a handler ran count once; the last always runs.
  EXPECT_GE(gLeftRuns, 1);
  EXPECT_LE(gLeftRuns, kRounds);
  EXPECT_GE(gRightRuns, 1);
  EXPECT_LE(gRightRuns, kRounds);
  // The trap keys never reach the buffer while the traps are on; letters may
  // be dropped while it is full.
  EXPECT_TRUE(onlyLetters);
  EXPECT_GT(polled, 0);
  EXPECT_LE(polled, kRounds);
}

}  // namespace
}  // namespace vortaki
