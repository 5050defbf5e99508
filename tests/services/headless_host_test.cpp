// The headless host's emulated clock: when keys arrive, when pictures are
// taken, when the run stops and how the speaker's playback is driven.
#include "host/headless/headless_host.h"

#include <gtest/gtest.h>

#include <vector>

#include "seam/pacing_costs.h"

namespace vortaki {
namespace {

constexpr Nanos kUs = 1'000;
constexpr Nanos kMs = 1'000'000;

struct KeyRecorder : KeySink {
  explicit KeyRecorder(const HeadlessHost& h) : host(h) {}
  void press(const KeyEvent& key) override {
    chars.push_back(key.character);
    times.push_back(host.now());
  }
  const HeadlessHost& host;
  std::vector<char> chars;
  std::vector<Nanos> times;
};

struct HeldFrames : FrameSource {
  bool frameHeld() const override { return held; }
  void copyFrame(Frame&) const override {}
  std::uint64_t frameVersion() const override { return 0; }
  bool held = false;
};

struct PlaybackRecorder : PlaybackClient {
  void advancePlayback(std::uint64_t baseTick) override { ticks.push_back(baseTick); }
  std::vector<std::uint64_t> ticks;
};

KeyEvent Char(char c) { return KeyEvent{0, false, c, false}; }

class HeadlessHostTest : public ::testing::Test {
 protected:
  HeadlessHostTest() { host.attach(&keys, &frames, &playback); }

  // Records the clock each time a scheduled snapshot is taken.
  void snapshotAt(Nanos at) {
    host.scheduleSnapshot(at, [this] { taken.push_back(host.now()); });
  }

  HeadlessHost host;
  KeyRecorder keys{host};
  HeldFrames frames;
  PlaybackRecorder playback;
  std::vector<Nanos> taken;
};

TEST_F(HeadlessHostTest, KeysArriveAtTheFirstMomentTheClockReachesThem) {
  host.scheduleKey(10 * kUs, Char('a'));
  host.scheduleKey(10 * kUs, Char('b'));
  host.scheduleKey(22 * kUs, Char('c'));
  host.scheduleKey(7 * kUs, Char('z'));  // given late, still arrives first
  host.stepBoundary();  // 5 us
  EXPECT_TRUE(keys.chars.empty());
  host.stepBoundary();  // 10 us
  host.spend(15 * kUs);  // 25 us
  EXPECT_EQ(keys.chars, (std::vector<char>{'z', 'a', 'b', 'c'}));
  EXPECT_EQ(keys.times, (std::vector<Nanos>{10 * kUs, 10 * kUs, 10 * kUs, 25 * kUs}));
}

TEST_F(HeadlessHostTest, WaitEndsAtItsDeadlineOrEarlyOnAKey) {
  host.waitUntil(200 * kMs);
  EXPECT_EQ(host.now(), 200 * kMs);

  host.scheduleKey(300 * kMs, Char('k'));
  host.waitUntil(900 * kMs);
  EXPECT_EQ(host.now(), 300 * kMs);
  EXPECT_EQ(keys.chars, std::vector<char>{'k'});

  host.waitUntil(100 * kMs);  // a deadline already past moves nothing
  EXPECT_EQ(host.now(), 300 * kMs);
}

TEST_F(HeadlessHostTest, SnapshotsAtTheFirstBoundaryOrWaitAtOrAfterTheirTime) {
  snapshotAt(12 * kUs);
  host.spend(20 * kUs);  // work is no boundary
  EXPECT_TRUE(taken.empty());
  host.stepBoundary();
  EXPECT_EQ(taken, std::vector<Nanos>{25 * kUs});

  snapshotAt(400 * kMs);
  host.waitUntil(1000 * kMs);  // the wait stops at the picture's moment and goes on
  EXPECT_EQ(taken, (std::vector<Nanos>{25 * kUs, 400 * kMs}));
  EXPECT_EQ(host.now(), 1000 * kMs);
}

TEST_F(HeadlessHostTest, NoSnapshotWhileTheFrameIsHeld) {
  frames.held = true;
  snapshotAt(5 * kUs);
  std::vector<Nanos> states;  // a state is no picture: a held frame does not delay it
  host.scheduleSnapshot(5 * kUs, [&] { states.push_back(host.now()); }, false);
  host.stepBoundary();
  host.waitUntil(50 * kMs);  // held through the whole wait: no picture, no endless loop
  EXPECT_TRUE(taken.empty());
  EXPECT_EQ(states, std::vector<Nanos>{5 * kUs});
  EXPECT_EQ(host.now(), 50 * kMs);

  frames.held = false;
  host.stepBoundary();
  EXPECT_EQ(taken, std::vector<Nanos>{50 * kMs + pacing::kDispatchPoint});
}

TEST_F(HeadlessHostTest, StopsAtTheStopTime) {
  host.stopAt(1000 * kMs);
  host.scheduleKey(1000 * kMs, Char('s'));
  EXPECT_THROW(host.waitUntil(5000 * kMs), ProgramStop);
  EXPECT_EQ(host.now(), 1000 * kMs);
  EXPECT_EQ(keys.chars, std::vector<char>{'s'});  // what was due then still happened

  HeadlessHost other;
  other.stopAt(10 * kUs);
  other.spend(4 * kUs);
  EXPECT_THROW(other.spend(100 * kUs), ProgramStop);
  EXPECT_EQ(other.now(), 10 * kUs);
}

// A picture due by the stop that meets a held frame is taken at the next
// boundary that is free, a little past the stop; a state is taken at the stop.
// Keys after the stop never arrive.
TEST_F(HeadlessHostTest, APictureHeldAtTheStopWaitsForItsFrame) {
  host.stopAt(10 * kUs);
  host.scheduleKey(12 * kUs, Char('x'));
  std::vector<Nanos> states;
  host.scheduleSnapshot(10 * kUs, [&] { states.push_back(host.now()); }, false);
  snapshotAt(8 * kUs);
  frames.held = true;
  host.stepBoundary();                   // 5 us
  host.spend(5 * kUs);                   // the stop, held: the run goes on
  EXPECT_EQ(states, std::vector<Nanos>{10 * kUs});
  EXPECT_TRUE(taken.empty());
  host.stepBoundary();                   // still held
  frames.held = false;
  EXPECT_THROW(host.stepBoundary(), ProgramStop);
  EXPECT_EQ(taken, std::vector<Nanos>{20 * kUs});
  EXPECT_TRUE(keys.chars.empty());

  // A frame that stays held ends the grace all the same.
  HeadlessHost other;
  other.attach(nullptr, &frames, nullptr);
  frames.held = true;
  other.stopAt(10 * kUs);
  other.scheduleSnapshot(10 * kUs, [] {});
  other.spend(10 * kUs);
  EXPECT_THROW(other.waitUntil(HeadlessHost::kNever), ProgramStop);
  EXPECT_EQ(other.now(), 10 * kUs + HeadlessHost::kStopGrace);
}

TEST_F(HeadlessHostTest, AWaitNothingCanEndStopsTheRun) {
  EXPECT_THROW(host.waitUntil(HeadlessHost::kNever), ProgramStop);
  EXPECT_EQ(host.now(), 0);
  EXPECT_TRUE(playback.ticks.empty());
}

TEST_F(HeadlessHostTest, PlaybackAdvancesOnceForEachNewBaseTick) {
  const Nanos tick = baseTickToNanos(1);
  host.spend(tick / 3);
  host.spend(tick / 3);
  EXPECT_TRUE(playback.ticks.empty());  // still inside tick 0
  host.spend(tick / 2);
  EXPECT_EQ(playback.ticks, std::vector<std::uint64_t>{1});
  host.waitUntil(baseTickToNanos(40));
  EXPECT_EQ(playback.ticks, (std::vector<std::uint64_t>{1, 40}));
}

TEST_F(HeadlessHostTest, RecordsSoundAndTheEnd) {
  host.soundSink().sound(3, 440);
  host.soundSink().sound(9, 0);
  ASSERT_EQ(host.soundLog().size(), 2u);
  EXPECT_EQ(host.soundLog()[1].tick, 9u);
  EXPECT_EQ(host.soundLog()[0].freqHz, 440);
  EXPECT_FALSE(host.ended());
  host.programEnded();
  EXPECT_TRUE(host.ended());
}

}  // namespace
}  // namespace vortaki
