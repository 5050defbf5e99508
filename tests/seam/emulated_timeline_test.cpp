// The timeline every host runs on: what the clock costs, when keys reach the
// game, where a wait ends, the stop and the stall.
#include "seam/emulated_timeline.h"

#include <gtest/gtest.h>

#include <vector>

namespace vortaki {
namespace {

KeyEvent key(char c) { return KeyEvent{0x02, false, c, false}; }

struct Handed {
  Nanos at;
  char character;
  bool operator==(const Handed&) const = default;
};

// Ends a host call, noting what it handed over.
std::vector<Handed> endCall(EmulatedTimeline& timeline) {
  std::vector<Handed> handed;
  timeline.endCall([&](Nanos at, const KeyEvent& k) { handed.push_back({at, k.character}); });
  return handed;
}

TEST(EmulatedTimeline, ChargesCostsAndStepsAndNeverRunsPastItsEnd) {
  EmulatedTimeline t;
  t.step();
  t.charge(pacing::kCharacter);
  t.charge(-5);  // no cost takes time back
  EXPECT_EQ(t.now(), pacing::kDispatchPoint + pacing::kCharacter);
  t.moveTo(10);  // a wait's end in the past moves nothing
  EXPECT_EQ(t.now(), pacing::kDispatchPoint + pacing::kCharacter);
  t.charge(EmulatedTimeline::kNever);
  t.step();
  EXPECT_EQ(t.now(), EmulatedTimeline::kNever);
}

// A scheduled key arrives at the first call whose time reaches its own: at a
// call of exactly its time, or at the next call after it.
TEST(EmulatedTimeline, HandsAScheduledKeyOverAtTheFirstCallThatReachesIt) {
  struct Case {
    Nanos keyAt;
    std::vector<Nanos> calls;  // the emulated time at the end of each call
    std::size_t handedAtCall;
  };
  const Case cases[] = {
      {100, {50, 100, 150}, 1},  // equal time
      {120, {50, 100, 150}, 2},  // later time
      {0, {0}, 0},               // at the start
      {40, {50}, 0},             // already past at the first call
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keyAt);
    EmulatedTimeline t;
    t.schedule(c.keyAt, key('a'));
    for (std::size_t i = 0; i < c.calls.size(); ++i) {
      t.moveTo(c.calls[i]);
      const std::vector<Handed> handed = endCall(t);
      EXPECT_EQ(handed.size(), i == c.handedAtCall ? 1u : 0u) << "call " << i;
      if (!handed.empty()) {
        EXPECT_EQ(handed[0].at, c.calls[i]);
      }
    }
  }
}

TEST(EmulatedTimeline, KeysForOneMomentKeepTheirOrderHoweverTheyAreGiven) {
  EmulatedTimeline t;
  t.schedule({{200, key('c')}, {100, key('a')}});
  t.schedule(100, key('b'));
  t.schedule(200, key('d'));
  EXPECT_EQ(t.nextKeyAt(), 100);
  t.moveTo(300);
  EXPECT_EQ(endCall(t), (std::vector<Handed>{{300, 'a'}, {300, 'b'}, {300, 'c'}, {300, 'd'}}));
  EXPECT_EQ(t.nextKeyAt(), EmulatedTimeline::kNever);
}

// A live key takes the time of the call that hands it over, which must be
// later than the previous call: scheduled at that time, it would arrive at
// that call, not the one before of the same time.
TEST(EmulatedTimeline, HandsALiveKeyOverAtTheFirstCallLaterThanThePrevious) {
  EmulatedTimeline t;
  t.moveTo(100);
  EXPECT_TRUE(endCall(t).empty());
  t.press(key('a'));
  EXPECT_TRUE(t.liveWaiting());
  EXPECT_FALSE(t.takesLiveKeys());
  EXPECT_TRUE(endCall(t).empty());  // a call that took no time: still waiting
  t.charge(0);
  EXPECT_TRUE(endCall(t).empty());
  t.step();
  EXPECT_EQ(endCall(t), (std::vector<Handed>{{100 + pacing::kDispatchPoint, 'a'}}));
  EXPECT_FALSE(t.liveWaiting());
}

TEST(EmulatedTimeline, NoKeyArrivesAfterTheStop) {
  EmulatedTimeline t;
  t.stopAt(1000);
  t.schedule({{1000, key('a')}, {1001, key('b')}});
  t.moveTo(999);
  EXPECT_FALSE(t.stopReached());
  t.moveTo(1500);
  EXPECT_TRUE(t.stopReached());
  EXPECT_EQ(endCall(t), (std::vector<Handed>{{1500, 'a'}}));
}

TEST(EmulatedTimeline, AWaitEndsAtItsDeadlineTheNextScheduledKeyOrTheStop) {
  struct Case {
    Nanos keyAt, stopAt, deadline, end;
  };
  constexpr Nanos kNever = EmulatedTimeline::kNever;
  const Case cases[] = {
      {kNever, kNever, 500, 500},
      {300, kNever, 500, 300},
      {300, 200, 500, 200},
      {700, 600, 500, 500},
      {300, kNever, kNever, 300},  // a wait for a key ends at the recorded one
  };
  for (const Case& c : cases) {
    EmulatedTimeline t;
    if (c.keyAt != kNever) t.schedule(c.keyAt, key('a'));
    t.stopAt(c.stopAt);
    EXPECT_EQ(t.waitEnd(c.deadline), c.end) << c.keyAt << " " << c.stopAt << " " << c.deadline;
  }
}

TEST(EmulatedTimeline, AWaitALiveKeyCutsShortEndsAfterItBeganAndByItsDeadline) {
  struct Case {
    Nanos start, real, deadline, end;
  };
  const Case cases[] = {
      {100, 250, 500, 250},  // at the real time the key came
      {100, 90, 500, 101},   // the emulated clock ran ahead: just after the start
      {100, 100, 500, 101},
      {100, 900, 500, 500},  // never past the deadline
      {100, 50, 100, 100},   // a wait with no time to take
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EmulatedTimeline::keyEndsWaitAt(c.start, c.real, c.deadline), c.end)
        << c.start << " " << c.real << " " << c.deadline;
  }
}

// A stall holds the real clock back by as much as it is behind; the emulated
// clock stays where the game left it.
TEST(EmulatedTimeline, AStallHoldsTheRealClockBackAndNeverMovesTheEmulatedOne) {
  struct Case {
    Nanos now, real, maxBehind, heldBack;
  };
  const Case cases[] = {
      {1000, 1000, 20, 0},
      {1000, 1020, 20, 0},   // behind by the limit: the game catches up
      {1000, 1021, 20, 21},  // past it: a stall
      {1000, 900, 20, 0},    // ahead
  };
  for (const Case& c : cases) {
    EmulatedTimeline t;
    t.moveTo(c.now);
    EXPECT_EQ(t.stallBy(c.real, c.maxBehind), c.heldBack) << c.real;
    EXPECT_EQ(t.now(), c.now);
  }
}

}  // namespace
}  // namespace vortaki
