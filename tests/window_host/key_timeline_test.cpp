// The window host hands keys to the game at known emulated times, exactly as
// the headless host hands scripted ones: a key stamped with the time at which
// the window host handed it, scheduled on the headless host, arrives at the
// very same host call. Checked directly: one fixed program of host calls runs
// on the window host with keys pressed from another thread at real moments,
// then on the headless host with the keys at their stamps; the two runs must
// agree call for call.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

#include "host/headless/headless_host.h"
#include "host/window/window_host.h"

namespace vortaki {
namespace {

using namespace std::chrono_literals;

struct SilentSound : SoundSink {
  void sound(std::uint64_t, int) override {}
};

// What one run did: the clock after every call, and each key with the call that handed it.
struct CallLog : KeySink {
  struct Handed {
    int call;
    Nanos at;
    std::uint8_t id;
    bool operator==(const Handed&) const = default;
  };
  explicit CallLog(const Host& h) : host(h) {}
  void press(const KeyEvent& key) override { handed.push_back({call, host.now(), key.scanCode}); }

  const Host& host;
  int call = 0;
  std::vector<Nanos> times;
  std::vector<Nanos> waitDeadlines;  // for each call, its deadline if it was a wait ahead, else -1
  std::vector<Handed> handed;
};

KeyEvent keyNumbered(int n) { return KeyEvent{static_cast<std::uint8_t>(n), false, 'k', false}; }

// The game: a fixed mix of costs (some of them zero), step boundaries, and
// waits whose deadline lies ahead, right at the clock, or a nanosecond on.
// `pressNow(call)` lets the window run press keys between two calls.
template <typename Press>
void runCalls(Host& host, CallLog& log, int calls, Press pressNow) {
  std::uint32_t seed = 20261224;
  for (log.call = 0; log.call < calls; ++log.call) {
    pressNow(log.call);
    seed = seed * 1664525u + 1013904223u;
    const std::uint32_t r = seed >> 8;
    log.waitDeadlines.push_back(seed >> 29 == 5 ? host.now() + r % 30'000'000 : -1);
    switch (seed >> 29) {
      case 0: host.spend(0); break;
      case 1: case 2: host.spend(1 + r % 400'000); break;
      case 3: case 4: host.stepBoundary(); break;
      case 5: host.waitUntil(host.now() + r % 30'000'000); break;
      case 6: host.waitUntil(host.now()); break;
      default: host.waitUntil(host.now() + 1); break;
    }
    log.times.push_back(host.now());
  }
}

TEST(KeyTimeline, AKeyStampedByTheWindowHostReachesTheHeadlessGameAtTheSameCall) {
  constexpr int kCalls = 400;
  RealClock clock;
  SilentSound sound;
  WindowHost window(clock, sound, TimeOfDay{});
  CallLog windowLog(window);
  window.attach(&windowLog, nullptr, nullptr);

  // Keys from "the main thread" at real moments, some two at once...
  std::atomic<bool> done{false};
  std::atomic<int> next{100};
  std::thread presser([&] {
    std::uint32_t seed = 7;
    while (!done) {
      seed = seed * 1664525u + 1013904223u;
      std::this_thread::sleep_for(std::chrono::microseconds(seed % 15'000));
      const int pair = (seed >> 28) == 0 ? 2 : 1;
      for (int i = 0; i < pair && next < 250; ++i) window.pressKey(keyNumbered(next++));
    }
  });
  // ... and before chosen calls, so that each awkward case surely comes up:
  // a key before a zero cost, a wait already over, a wait that it ends, and
  // two keys at once (the presser's pairs may be split by a loaded machine).
  runCalls(window, windowLog, kCalls, [&](int call) {
    if (call % 23 == 0 && call < 23 * 4) window.pressKey(keyNumbered(call / 23 + 1));
    if (call == 23 * 2) window.pressKey(keyNumbered(call / 23 + 11));
  });
  done = true;
  presser.join();
  window.attach(nullptr, nullptr, nullptr);
  ASSERT_GE(windowLog.handed.size(), 10u);

  HeadlessHost headless;
  CallLog headlessLog(headless);
  headless.attach(&headlessLog, nullptr, nullptr);
  for (const CallLog::Handed& h : windowLog.handed) headless.scheduleKey(h.at, keyNumbered(h.id));
  runCalls(headless, headlessLog, kCalls, [](int) {});
  headless.attach(nullptr, nullptr, nullptr);

  EXPECT_EQ(headlessLog.times, windowLog.times) << "the emulated clocks went apart";
  ASSERT_EQ(headlessLog.handed.size(), windowLog.handed.size());
  int sameTime = 0, endedAWait = 0;
  for (std::size_t i = 0; i < windowLog.handed.size(); ++i) {
    const CallLog::Handed& w = windowLog.handed[i];
    SCOPED_TRACE("key " + std::to_string(w.id) + " handed by the window host at call " + std::to_string(w.call) +
                 ", emulated " + std::to_string(w.at) + " ns");
    EXPECT_EQ(headlessLog.handed[i], w);
    EXPECT_GT(w.at, w.call > 0 ? windowLog.times[static_cast<std::size_t>(w.call) - 1] : 0)
        << "stamped no later than the previous call";
    if (i > 0 && windowLog.handed[i - 1].at == w.at) ++sameTime;
    endedAWait += w.at < windowLog.waitDeadlines[static_cast<std::size_t>(w.call)];
  }
  EXPECT_GT(sameTime, 0) << "no two keys came together: the case went untested";
  EXPECT_GT(endedAWait, 0) << "no key ended a wait: the case went untested";
}

// A recording played in the window: its keys reach the game at the calls at
// which the headless host hands them, waits ended by them included.
TEST(KeyTimeline, ARecordingPlayedInTheWindowReachesTheGameAtTheHeadlessHostsCalls) {
  constexpr int kCalls = 300;
  std::vector<TimedKey> script;
  for (int i = 0; i < 30; ++i) {
    const Nanos at = 3'000'000 + static_cast<Nanos>(i) * 9'876'543 - (i % 3 == 0 ? 1 : 0);
    script.push_back({at, keyNumbered(i + 1)});
    if (i % 7 == 0) script.push_back({at, keyNumbered(i + 101)});  // two at once
  }
  RealClock clock;
  SilentSound sound;
  WindowHost window(clock, sound, TimeOfDay{});
  CallLog windowLog(window);
  window.attach(&windowLog, nullptr, nullptr);
  window.playKeys(script);
  runCalls(window, windowLog, kCalls, [](int) {});
  window.attach(nullptr, nullptr, nullptr);

  HeadlessHost headless;
  CallLog headlessLog(headless);
  headless.attach(&headlessLog, nullptr, nullptr);
  for (const TimedKey& k : script) headless.scheduleKey(k.at, k.key);
  runCalls(headless, headlessLog, kCalls, [](int) {});
  headless.attach(nullptr, nullptr, nullptr);

  EXPECT_EQ(headlessLog.times, windowLog.times);
  EXPECT_EQ(headlessLog.handed, windowLog.handed);
  EXPECT_GT(windowLog.handed.size(), 20u);
}

// The close button is a moment on the emulated clock too: the window host
// stops at the end of the call in which it came, where the headless host
// stopped at that time stops.
TEST(KeyTimeline, TheWindowStopsAtTheCallWhereTheHeadlessHostStopsAtThatTime) {
  for (const auto wait : {37ms, 121ms}) {
    SCOPED_TRACE("closed after " + std::to_string(wait.count()) + " ms");
    const auto run = [](Host& host, CallLog& log) {
      try {
        runCalls(host, log, 1'000'000, [](int) {});
      } catch (const ProgramStop&) {
        return true;
      }
      return false;
    };
    RealClock clock;
    SilentSound sound;
    WindowHost window(clock, sound, TimeOfDay{});
    CallLog windowLog(window);
    std::thread closer([&] {
      std::this_thread::sleep_for(wait);
      window.requestStop();
    });
    ASSERT_TRUE(run(window, windowLog));
    closer.join();

    HeadlessHost headless;
    CallLog headlessLog(headless);
    headless.stopAt(window.now());
    ASSERT_TRUE(run(headless, headlessLog));
    EXPECT_EQ(headlessLog.call, windowLog.call) << "stopped at another call";
    EXPECT_EQ(headless.now(), window.now());
    EXPECT_EQ(headlessLog.times, windowLog.times);
  }
}

}  // namespace
}  // namespace vortaki
