// The window host with real threads: emulated time held to the real clock,
// waits cut short by keys and by the close button, the picture hand-over,
// the playback thread, and the ring that carries sound changes to the audio
// callback. No window: the clock is the steady one.
#include <gtest/gtest.h>

#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <fstream>
#include <limits>
#include <string>
#include <mutex>
#include <thread>
#include <vector>

#include "seam/pacing_costs.h"
#include "host/window/window_host.h"
#include "host/window/window_sound_ring.h"

namespace vortaki {
namespace {

using namespace std::chrono_literals;
using Steady = std::chrono::steady_clock;

// The bounds below hold on a loaded machine: a thread may be kept from
// running for tens of milliseconds, so nothing is checked against a sleep of
// the test's own; a test waits for what it expects (up to this long) and
// compares the clocks it read.
constexpr auto kPatience = 10s;

template <typename Condition>
bool Eventually(Condition done) {
  const auto limit = Steady::now() + kPatience;
  while (!done()) {
    if (Steady::now() > limit) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

Nanos NanosOf(Steady::duration d) { return std::chrono::duration_cast<std::chrono::nanoseconds>(d).count(); }

struct SoundLog : SoundSink {
  std::mutex mutex;
  std::vector<std::pair<std::uint64_t, int>> changes;
  void sound(std::uint64_t tick, int freqHz) override {
    std::lock_guard lock(mutex);
    changes.emplace_back(tick, freqHz);
  }
};

struct Keys : KeySink {
  std::atomic<int> presses{0};
  void press(const KeyEvent&) override { ++presses; }
};

struct Picture : FrameSource {
  std::atomic<bool> held{false};
  std::atomic<std::uint64_t> version{0};
  std::uint8_t attribute = 1;
  bool frameHeld() const override { return held; }
  std::uint64_t frameVersion() const override { return version; }
  void copyFrame(Frame& out) const override {
    out.mode = ScreenMode::Graphics640x480;
    out.pixels.fill(attribute);
    out.pixelsVersion = version;
  }
};

struct Playback : PlaybackClient {
  std::mutex mutex;
  std::vector<std::uint64_t> ticks;
  void advancePlayback(std::uint64_t tick) override {
    std::lock_guard lock(mutex);
    ticks.push_back(tick);
  }
};

struct HostFixture : ::testing::Test {
  RealClock clock;
  SoundLog sound;
  WindowHost host{clock, sound, TimeOfDay{}};
};

TEST_F(HostFixture, EmulatedTimeNeverRunsFarAheadOfTheRealClock) {
  const Nanos cost = 300'000;
  Nanos worstAhead = 0;
  while (host.now() < 100'000'000) {
    host.spend(cost);
    host.stepBoundary();
    worstAhead = std::max(worstAhead, host.now() - clock.now());
  }
  // Allowed: the limit, plus one step and one pacing interval not yet checked.
  EXPECT_LE(worstAhead, WindowHost::kMaxAhead + cost + pacing::kDispatchPoint + 250'000);
  EXPECT_GE(clock.now(), 100'000'000 - WindowHost::kMaxAhead - cost);
}

// After a stall no burst follows, yet the emulated clock moves by its costs
// alone: the real clock is held back instead, so the run stays its replay's.
TEST_F(HostFixture, AfterAStallTheRealClockIsHeldBackNoBurstAndNoJump) {
  host.stepBoundary();
  std::this_thread::sleep_for(100ms);
  const auto stallEnd = Steady::now();
  host.spend(300'000);
  host.stepBoundary();
  EXPECT_EQ(host.now(), 2 * pacing::kDispatchPoint + 300'000);
  // The real clock reads the game's time again no earlier than the stall's
  // end, and no later than now: compared as moments, however late we look.
  EXPECT_GE(clock.steadyAt(host.now()), stallEnd - 1ms);
  EXPECT_LE(clock.steadyAt(host.now()), Steady::now() + 1ms);
}

TEST_F(HostFixture, APauseHoldsEmulatedTimeAndWaitsAndTakesNoTimeOfItsOwn) {
  host.stepBoundary();
  clock.pause();
  const Nanos before = clock.now();
  // Bring the game up to the paused clock first: a slow first step (as under
  // a sanitizer) would otherwise leave it a stall behind, and the stall's
  // skip would move the clock back while paused.
  host.waitUntil(before);
  ASSERT_GE(host.now(), before);
  std::atomic<bool> done{false};
  std::thread game([&] {
    while (host.now() < before + 20'000'000) {
      host.spend(300'000);
      host.stepBoundary();
    }
    host.waitUntil(host.now() + 10'000'000);
    done = true;
  });
  std::this_thread::sleep_for(300ms);
  EXPECT_FALSE(done) << "the game ran on while paused";
  EXPECT_EQ(clock.now(), before);
  const auto resumed = Steady::now();
  clock.resume();
  game.join();
  // The 20 ms of steps and the 10 ms wait came after the pause, not during
  // it: the clock moved on no further than real time since the resume.
  const Nanos ran = clock.now() - before;
  EXPECT_LE(ran, NanosOf(Steady::now() - resumed));
  EXPECT_GE(ran, 30'000'000 - WindowHost::kMaxAhead);
}

TEST_F(HostFixture, AWaitEndsAtItsDeadlineByTheRealClockOrEarlierOnAKey) {
  Keys keys;
  host.attach(&keys, nullptr, nullptr);
  host.waitUntil(20'000'000);
  EXPECT_EQ(host.now(), 20'000'000);
  EXPECT_GE(clock.now(), 20'000'000);

  std::thread presser([&] {
    std::this_thread::sleep_for(50ms);
    host.pressKey(KeyEvent{0x39, false, ' ', false});
  });
  const auto start = std::chrono::steady_clock::now();
  host.waitUntil(host.now() + 30 * kNanosPerSecond);
  presser.join();
  EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
  EXPECT_EQ(keys.presses, 1);
  EXPECT_GT(host.now(), 20'000'000);
  EXPECT_LE(host.now(), clock.now());

  // A key that came after the game's last call ends the next wait at once:
  // the game may have looked just before it came.
  host.pressKey(KeyEvent{0x02, false, '1', false});
  const auto again = std::chrono::steady_clock::now();
  host.waitUntil(host.now() + 30 * kNanosPerSecond);
  EXPECT_LT(std::chrono::steady_clock::now() - again, 10s);
  host.attach(nullptr, nullptr, nullptr);
}

// Fast forward runs a timed wait to its end at once; a wait with no end
// (a key is all that ends it) still waits for that key, its clock held to
// the real one, rather than run to the end of time and stop the program.
TEST_F(HostFixture, FastForwardEndsTimedWaitsAtOnceButAnEndlessOneWaitsForItsKey) {
  Keys keys;
  host.attach(&keys, nullptr, nullptr);
  host.setFastForward(true);
  const auto start = Steady::now();
  host.waitUntil(60 * kNanosPerSecond);
  EXPECT_EQ(host.now(), 60 * kNanosPerSecond);
  EXPECT_LT(Steady::now() - start, 10s);

  std::thread presser([&] {
    std::this_thread::sleep_for(100ms);
    host.pressKey(KeyEvent{0x39, false, ' ', false});
  });
  host.waitUntil(std::numeric_limits<Nanos>::max());
  presser.join();
  EXPECT_EQ(keys.presses, 1);
  EXPECT_GT(host.now(), 60 * kNanosPerSecond);
  EXPECT_LE(host.now(), clock.now());
  host.setFastForward(false);
  host.attach(nullptr, nullptr, nullptr);
}

TEST_F(HostFixture, TheCloseButtonEndsAWaitAndEveryCallAfterIt) {
  std::thread closer([&] {
    std::this_thread::sleep_for(50ms);
    host.requestStop();
  });
  EXPECT_THROW(host.waitUntil(30 * kNanosPerSecond), ProgramStop);
  closer.join();
  EXPECT_THROW(host.spend(1), ProgramStop);
  EXPECT_THROW(host.stepBoundary(), ProgramStop);
}

TEST_F(HostFixture, PicturesAreHandedOverAtBoundariesButNeverWhileHeld) {
  Picture picture;
  host.attach(nullptr, &picture, nullptr);
  std::atomic<bool> done{false};
  std::thread game([&] {
    try {
      while (!done) host.waitUntil(host.now() + 5'000'000);
    } catch (const ProgramStop&) {
    }
  });
  auto shown = std::make_unique<Frame>();
  host.requestFrame();
  EXPECT_TRUE(host.takeFrame(shown, 5 * kNanosPerSecond));
  EXPECT_EQ(shown->mode, ScreenMode::Graphics640x480);
  EXPECT_EQ(shown->pixels[1234], 1);

  host.requestFrame();  // the same picture again: nothing handed over
  EXPECT_FALSE(host.takeFrame(shown, 100'000'000));

  picture.held = true;  // a new picture, but held
  picture.version = 1;
  host.requestFrame();
  EXPECT_FALSE(host.takeFrame(shown, 100'000'000));

  picture.held = false;  // the request still stands
  EXPECT_TRUE(host.takeFrame(shown, 5 * kNanosPerSecond));
  EXPECT_EQ(shown->pixelsVersion, 1u);
  done = true;
  host.requestStop();
  game.join();
  host.attach(nullptr, nullptr, nullptr);
}

TEST_F(HostFixture, TheFarewellPageIsTakenWhenTheProgramEndsAndHeldOnesToo) {
  Picture picture;
  picture.attribute = 7;
  picture.held = true;
  host.attach(nullptr, &picture, nullptr);
  host.programEnded();
  auto shown = std::make_unique<Frame>();
  EXPECT_TRUE(host.takeFrame(shown, 0));
  EXPECT_EQ(shown->pixels[0], 7);
  EXPECT_TRUE(host.ended());
  host.attach(nullptr, nullptr, nullptr);
}

// The playback thread plays on by the real clock while the game waits, but
// never past the emulated clock: the game must not find its speaker ahead
// of its own time, or the run would differ from its replay.
TEST_F(HostFixture, PlaybackFollowsTheRealClockNeverPassesTheGameAndFallsSilentWhenTheSpeakerGoes) {
  Playback playback;
  host.attach(nullptr, nullptr, &playback);
  host.startPlayback();
  std::this_thread::sleep_for(40ms);  // the game has not moved: nothing to play yet
  {
    std::lock_guard lock(playback.mutex);
    EXPECT_TRUE(playback.ticks.empty());
  }
  host.waitUntil(100'000'000);
  host.stopPlayback();
  {
    std::lock_guard lock(playback.mutex);
    ASSERT_GE(playback.ticks.size(), 2u) << "played during the wait, not only at its end";
    for (std::size_t i = 1; i < playback.ticks.size(); ++i) EXPECT_GT(playback.ticks[i], playback.ticks[i - 1]);
    EXPECT_EQ(playback.ticks.back(), nanosToBaseTick(100'000'000));
    EXPECT_LE(baseTickToNanos(playback.ticks.back()), clock.now());
  }
  host.attach(nullptr, nullptr, nullptr);
  std::lock_guard lock(sound.mutex);
  ASSERT_EQ(sound.changes.size(), 1u);
  EXPECT_EQ(sound.changes[0].second, 0);
}

// A speaker with nothing to play is ticked once a doze instead of every
// couple of base ticks; the game queueing a tone wakes the playback thread at
// its next pace, long before the doze would have ended. The game goes on with
// its steps all along, so the playback thread may play on.
TEST_F(HostFixture, PlaybackDozesWhileTheSpeakerIsIdleAndWakesForATone) {
  struct Dozy : PlaybackClient {
    std::atomic<bool> idle{true};
    std::mutex mutex;
    std::vector<Steady::time_point> at;  // when each advance came
    void advancePlayback(std::uint64_t) override {
      std::lock_guard lock(mutex);
      at.push_back(Steady::now());
    }
    bool playbackIdle() const override { return idle.load(); }
    std::vector<Steady::time_point> advances() {
      std::lock_guard lock(mutex);
      return at;
    }
  } playback;
  host.attach(nullptr, nullptr, &playback);
  host.startPlayback();
  // Some steps of the game (held to the real clock), then a look.
  auto stepsUntil = [&](auto done) {
    return Eventually([&] {
      for (int i = 0; i < 10; ++i) host.spend(300'000);
      return done();
    });
  };

  // A loaded machine only makes the gaps longer.
  ASSERT_TRUE(stepsUntil([&] { return playback.advances().size() >= 4; }));
  const std::vector<Steady::time_point> idle = playback.advances();
  Steady::duration doze = Steady::duration::max();
  for (std::size_t i = 1; i < idle.size(); ++i) doze = std::min(doze, idle[i] - idle[i - 1]);
  EXPECT_GE(doze, 50ms) << "an idle speaker is not ticked every few milliseconds";

  // The tone comes right after an idle advance, so that without a wake the
  // next one would come a whole doze later.
  std::size_t seen = 0;
  Steady::time_point lastIdle;
  for (int attempt = 0; attempt < 50; ++attempt) {
    seen = playback.advances().size();
    ASSERT_TRUE(stepsUntil([&] { return playback.advances().size() > seen; }));
    const auto now = Steady::now();
    const std::vector<Steady::time_point> so = playback.advances();
    seen = so.size();
    lastIdle = so.back();
    if (now - lastIdle < doze / 8) break;  // seen soon enough
  }
  playback.idle = false;
  EXPECT_TRUE(stepsUntil([&] { return playback.advances().size() >= seen + 6; }))
      << "ticked every couple of base ticks again";
  host.stopPlayback();
  const std::vector<Steady::time_point> all = playback.advances();
  ASSERT_GT(all.size(), seen);
  EXPECT_LT(all[seen] - lastIdle, doze / 2) << "woken by the game, not by the end of its doze";
  host.attach(nullptr, nullptr, nullptr);
}

// The voluntary context switches of one thread so far (Linux).
long wakeupsOf(pid_t tid) {
  std::ifstream status("/proc/self/task/" + std::to_string(tid) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("voluntary_ctxt_switches:", 0) == 0) return std::stol(line.substr(24));
  return -1;
}

// How long one thread has waited to run while it could (Linux schedstat;
// 0 where the kernel keeps no such count).
Nanos waitedToRunOf(pid_t tid) {
  std::ifstream stat("/proc/self/task/" + std::to_string(tid) + "/schedstat");
  Nanos ran = 0, waited = 0;
  return stat >> ran >> waited ? waited : 0;
}

// A game that only polls (nothing sounding) sleeps from one refresh to the
// next instead of every couple of milliseconds, keeps up with the real clock
// within the stall limit, and still takes a key at once.
TEST_F(HostFixture, AGameThatOnlyPollsSleepsFromRefreshToRefreshAndAKeyWakesItAtOnce) {
  Keys keys;
  Picture picture;
  host.attach(&keys, &picture, nullptr);
  std::atomic<pid_t> gameTid{0};
  std::atomic<bool> done{false};
  // How far the game fell behind the real clock, the worst in each interval
  // between two refreshes, and how long by then it had waited to run.
  constexpr int kWarmUp = 5, kRefreshes = 30;
  std::atomic<int> refreshes{0};
  std::array<std::atomic<Nanos>, kWarmUp + kRefreshes + 1> worstBehind{};
  std::array<Nanos, kWarmUp + kRefreshes> waitedToRun{};
  std::thread game([&] {
    gameTid = static_cast<pid_t>(syscall(SYS_gettid));
    try {
      while (!done) {
        host.spend(pacing::kKeyPoll);
        host.stepBoundary();
        const Nanos behind = clock.now() - host.now();
        std::atomic<Nanos>& worst = worstBehind[std::min<std::size_t>(refreshes, worstBehind.size() - 1)];
        if (behind > worst) worst = behind;
      }
    } catch (const ProgramStop&) {
    }
  });
  while (gameTid == 0) std::this_thread::yield();
  auto shown = std::make_unique<Frame>();
  const auto refresh = [&] {
    std::this_thread::sleep_for(16ms);
    host.requestFrame();
    host.takeFrame(shown, 8'000'000);
    waitedToRun[static_cast<std::size_t>(refreshes.load())] = waitedToRunOf(gameTid);
    ++refreshes;
  };
  for (int i = 0; i < kWarmUp; ++i) refresh();
  const long before = wakeupsOf(gameTid);
  for (int i = 0; i < kRefreshes; ++i) refresh();
  const long slept = wakeupsOf(gameTid) - before;

  // A key in the middle of a long sleep: taken long before the next refresh.
  std::vector<double> latencies;
  for (int i = 0; i < 5; ++i) {
    std::this_thread::sleep_for(5ms);
    const int pressed = keys.presses;
    const auto at = std::chrono::steady_clock::now();
    host.pressKey(KeyEvent{0x39, false, ' ', false});
    while (keys.presses == pressed) std::this_thread::yield();
    latencies.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - at).count());
  }
  done = true;
  host.requestStop();
  game.join();
  host.attach(nullptr, nullptr, nullptr);

  EXPECT_LE(slept, 2 * kRefreshes) << "it sleeps every couple of milliseconds";
  // Each long sleep ends some 16 ms behind and the game then catches up, so
  // no interval sees it a stall behind, but for the time a loaded machine
  // kept the game thread from running (on its way out of a sleep, or just
  // before it read the clock): that lag is the machine's, not the host's.
  for (std::size_t i = kWarmUp; i < kWarmUp + kRefreshes; ++i) {
    const Nanos keptWaiting = waitedToRun[i] - waitedToRun[i - 2];
    EXPECT_LT(worstBehind[i] - keptWaiting, WindowHost::kMaxBehind + 5'000'000)
        << "interval " << i << ": fell behind by more than a stall, " << worstBehind[i] / 1'000 << " us, of which "
        << keptWaiting / 1'000 << " us waiting to run";
  }
  // Without the wake-up each would wait some 11 ms for the sleep's end; a
  // loaded machine may delay a few, not all five.
  EXPECT_LT(*std::min_element(latencies.begin(), latencies.end()), 8.0) << "a key waited for the sleep to end";
}

TEST(SoundRing, EveryValueCrossesOnceAndInOrderBetweenTwoThreads) {
  SpscRing<std::uint64_t, 64> ring;
  constexpr std::uint64_t kCount = 200'000;
  std::thread producer([&] {
    for (std::uint64_t i = 0; i < kCount; ++i) {
      while (!ring.push(i)) std::this_thread::yield();
    }
  });
  std::uint64_t expected = 0;
  while (expected < kCount) {
    if (const std::uint64_t* v = ring.front()) {
      ASSERT_EQ(*v, expected);
      ring.pop();
      ++expected;
    } else {
      std::this_thread::yield();
    }
  }
  producer.join();
  EXPECT_EQ(ring.front(), nullptr);
}

TEST(SoundRing, AFullRingRefusesInsteadOfOverwriting) {
  SpscRing<int, 4> ring;
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(ring.push(i));
  EXPECT_FALSE(ring.push(99));
  EXPECT_EQ(*ring.front(), 0);
}

}  // namespace
}  // namespace vortaki
