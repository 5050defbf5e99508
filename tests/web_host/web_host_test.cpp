// The web host's pacing against a page whose clock the test moves: yields
// when ahead, catching up after a pause, holding the page's clock back after a stall,
// pictures only at step boundaries and waits, keys ending waits, the speaker
// played on while the game has yielded.
#include "host/web/web_host.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "seam/pacing_costs.h"

namespace vortaki {
namespace {

constexpr Nanos kMs = 1'000'000;

// A page whose clock moves only when the game yields (by the time asked for)
// or when the test moves it. `whileYielded` runs in every yield, as the
// browser's callbacks do.
class FakePage : public Page {
 public:
  Nanos now() override { return clock += perRead; }
  void yieldFor(Nanos length) override {
    ++yields;
    woken = false;
    if (whileYielded) whileYielded();
    if (!woken) clock += length;
  }
  void wake() override { woken = true; }
  void requestFrame() override { ++framesAsked; }

  Nanos clock = 0;
  Nanos perRead = 0;  // the page's own time that passes while the game runs
  int yields = 0;
  int framesAsked = 0;
  bool woken = false;
  std::function<void()> whileYielded;
};

class NoSound : public SoundSink {
 public:
  void sound(std::uint64_t, int) override {}
};

class CountingFrames : public FrameSource {
 public:
  bool frameHeld() const override { return held; }
  void copyFrame(Frame& out) const override {
    out.mode = ScreenMode::Graphics640x480;
    out.pixels[0] = picture;
  }
  std::uint64_t frameVersion() const override { return picture; }
  bool held = false;
  std::uint8_t picture = 1;
};

class RecordingPlayback : public PlaybackClient {
 public:
  void advancePlayback(std::uint64_t baseTick) override { ticks.push_back(baseTick); }
  bool playbackIdle() const override { return idle; }
  std::vector<std::uint64_t> ticks;
  bool idle = false;
};

class RecordingKeys : public KeySink {
 public:
  void press(const KeyEvent&) override { ++presses; }
  int presses = 0;
};

struct WebHostTest : ::testing::Test {
  FakePage page;
  NoSound sound;
  CountingFrames frames;
  RecordingKeys keys;
  std::vector<Nanos> presentedAt;
  WebHost host{page, sound, {}, [this](const Frame&) { presentedAt.push_back(host.now()); }};

  WebHostTest() { host.attach(&keys, &frames, nullptr); }

  // Charges emulated time in small steps, as the game does.
  void run(Nanos emulated) {
    for (Nanos spent = 0; spent < emulated; spent += 100'000) host.spend(100'000);
  }
};

TEST_F(WebHostTest, YieldsUntilThePagesClockCatchesUp) {
  run(50 * kMs);
  EXPECT_GT(page.yields, 0);
  EXPECT_LE(host.now() - page.clock, WebHost::kMaxAhead);
  EXPECT_EQ(host.stalls(), 0u);
}

TEST_F(WebHostTest, CatchesUpAfterAPauseAndStandsStillForAStall) {
  page.clock = 60 * kMs;  // the page was busy: the game is 60 ms behind
  run(1 * kMs);
  EXPECT_EQ(host.stalls(), 0u);
  EXPECT_LT(host.now(), 10 * kMs);  // no time lost: it runs on from where it was

  page.clock += 500 * kMs;  // a tab in the background
  const Nanos before = host.now();
  run(1 * kMs);
  ASSERT_EQ(host.stalls(), 1u);
  EXPECT_GT(host.stallLog()[0].second, WebHost::kMaxBehind);
  // The emulated clock is not moved by the page's: it went on by what the
  // game spent, and the page's clock was held back to it.
  EXPECT_EQ(host.now(), before + 1 * kMs);
  EXPECT_LE(host.realNow() - host.now(), 1 * kMs);

  // No burst after it: the game is held to the page's clock from there on.
  const int yields = page.yields;
  run(50 * kMs);
  EXPECT_GT(page.yields, yields);
  EXPECT_LE(host.now() - host.realNow(), WebHost::kMaxAhead);
  EXPECT_EQ(host.stalls(), 1u);
}

TEST_F(WebHostTest, PicturesAreTakenAtStepBoundariesAndWaitsOnlyAndNeverWhenHeld) {
  // The game has yielded inside an operation: the picture waits for the boundary.
  page.whileYielded = [&] { host.refresh(); };
  run(5 * kMs);
  EXPECT_TRUE(presentedAt.empty());
  host.stepBoundary();
  ASSERT_EQ(presentedAt.size(), 1u);

  // Yielded at a boundary or in a wait: at once.
  page.whileYielded = [&] {
    frames.picture = static_cast<std::uint8_t>(frames.picture + 1);
    host.refresh();
  };
  host.waitUntil(host.now() + 20 * kMs);
  EXPECT_GT(presentedAt.size(), 1u);

  // A held frame is never taken, not even by a wait.
  const std::size_t before = presentedAt.size();
  frames.held = true;
  host.waitUntil(host.now() + 20 * kMs);
  for (int i = 0; i < 10; ++i) host.stepBoundary();
  EXPECT_EQ(presentedAt.size(), before);
  frames.held = false;
  host.stepBoundary();
  EXPECT_EQ(presentedAt.size(), before + 1);
}

TEST_F(WebHostTest, AWaitYieldsOnceForItsWholeLengthAndAKeyEndsItAtOnce) {
  const Nanos start = host.now();
  host.waitUntil(start + 10'000 * kMs);
  EXPECT_EQ(page.yields, 1);
  EXPECT_EQ(host.now(), start + 10'000 * kMs);

  page.whileYielded = [&] {
    page.clock += 7 * kMs;
    host.pressKey(KeyEvent{0x39, false, ' ', false});
  };
  const Nanos again = host.now();
  host.waitUntil(again + 10'000 * kMs);
  EXPECT_EQ(keys.presses, 1);
  EXPECT_EQ(host.now(), again + 7 * kMs);
  ASSERT_EQ(host.pressTimes().size(), 1u);
  EXPECT_EQ(host.pressTimes()[0], host.now());
}

// An animation frame is asked for only when the picture has changed since
// the one shown, once until it comes.
TEST_F(WebHostTest, AnAnimationFrameIsAskedForOnlyForANewPicture) {
  run(10 * kMs);
  EXPECT_EQ(page.framesAsked, 1);
  host.refresh();
  ASSERT_EQ(presentedAt.size(), 0u);  // yielded inside an operation: at the next boundary
  host.stepBoundary();
  ASSERT_EQ(presentedAt.size(), 1u);
  run(100 * kMs);
  EXPECT_EQ(page.framesAsked, 1);  // the same picture: no frame

  frames.picture = 2;
  run(10 * kMs);
  frames.picture = 3;
  run(10 * kMs);
  EXPECT_EQ(page.framesAsked, 2);  // one frame on its way serves both
  host.refresh();
  host.stepBoundary();
  EXPECT_EQ(presentedAt.size(), 2u);
}

// A wait shows a new picture itself, so the page is not woken a second
// time for it, but no more often than about once a display frame.
TEST_F(WebHostTest, AWaitShowsANewPictureAtOnceAtMostAboutOnceADisplayFrame) {
  host.waitUntil(host.now() + 20 * kMs);
  EXPECT_EQ(presentedAt.size(), 1u);
  frames.picture = 2;
  host.waitUntil(host.now() + 5 * kMs);
  EXPECT_EQ(presentedAt.size(), 2u);
  EXPECT_EQ(page.framesAsked, 0);
  frames.picture = 3;
  host.waitUntil(host.now() + 5 * kMs);
  EXPECT_EQ(presentedAt.size(), 2u);
  EXPECT_EQ(page.framesAsked, 1);
  host.refresh();
  EXPECT_EQ(presentedAt.size(), 2u);  // the game is running: at its next boundary
  host.stepBoundary();
  EXPECT_EQ(presentedAt.size(), 3u);
}

// While the game only polls and nothing sounds, it yields until the page's
// clock is well past it, and a key wakes it at once; with sound queued it
// stays within a couple of milliseconds.
TEST_F(WebHostTest, APollingGameYieldsLongAndAKeyWakesIt) {
  RecordingPlayback playback;
  host.attach(&keys, &frames, &playback);
  playback.idle = true;
  run(500 * kMs);
  EXPECT_LE(page.yields, 500 / 16);
  EXPECT_GE(page.clock - host.now(), -WebHost::kMaxAhead);

  page.whileYielded = [&] {
    if (page.yields % 10 == 0) host.pressKey(KeyEvent{0x39, false, ' ', false});
  };
  const int before = page.yields;
  run(500 * kMs);
  EXPECT_EQ(keys.presses, (page.yields / 10) - (before / 10));
  ASSERT_FALSE(host.pressTimes().empty());

  page.whileYielded = nullptr;
  playback.idle = false;
  const int sounding = page.yields;
  run(100 * kMs);
  EXPECT_GE(page.yields - sounding, 100 / 3);
  EXPECT_LE(host.now() - page.clock, WebHost::kMaxAhead);
}

// As in the window: a key pressed while the game has yielded reaches it at
// the end of that host call, with the call's emulated time, so a replay of
// the key at that time gives the same run.
TEST_F(WebHostTest, AKeyPressedWhileYieldedArrivesAtTheEndOfThatCall) {
  page.whileYielded = [&] {
    if (page.yields == 1) {
      host.pressKey(KeyEvent{0x39, false, ' ', false});
      EXPECT_EQ(keys.presses, 0);  // not inside the call
    }
  };
  run(10 * kMs);
  ASSERT_EQ(keys.presses, 1);
  ASSERT_EQ(host.pressTimes().size(), 1u);
  // The call it came in charged a whole step of 100 us after a quantum.
  EXPECT_EQ(host.pressTimes()[0] % 100'000, 0);
  EXPECT_GT(host.pressTimes()[0], WebHost::kMaxAhead);

  // A wait begun at that same moment with the key still waiting ends at
  // once (at the page's time, the game having polled behind it), after it began.
  page.whileYielded = nullptr;
  const Nanos start = host.now();
  host.pressKey(KeyEvent{0x39, false, ' ', false});
  host.waitUntil(start + 100 * kMs);
  EXPECT_EQ(keys.presses, 2);
  EXPECT_EQ(page.clock, host.realNow());
  EXPECT_EQ(host.now(), std::max(start + 1, page.clock));
}

TEST_F(WebHostTest, ThePageNeverPlaysTheSpeakerPastTheMomentTheGameGoesOnFrom) {
  RecordingPlayback playback;
  host.attach(&keys, &frames, &playback);
  // Yielded ahead of the page's clock, and resumed late (the page's timer
  // fired after the sound's report had come): the speaker stops at the
  // game's own time.
  int yields = 0;
  page.whileYielded = [&] {
    ++yields;
    page.clock = host.now() + 5 * kMs;
    host.catchUpPlayback();
    ASSERT_FALSE(playback.ticks.empty());
    EXPECT_EQ(playback.ticks.back(), nanosToBaseTick(host.now()));
  };
  run(10 * kMs);
  EXPECT_GT(yields, 0);

  // In a wait it plays on with the page's clock, up to the wait's end.
  const Nanos deadline = host.now() + 30 * kMs;
  page.whileYielded = [&] {
    page.clock += 10 * kMs;
    host.catchUpPlayback();
    EXPECT_EQ(playback.ticks.back(), nanosToBaseTick(std::min(page.clock, deadline)));
  };
  host.waitUntil(deadline);
  EXPECT_EQ(playback.ticks.back(), nanosToBaseTick(deadline));
}

TEST_F(WebHostTest, AStopRequestEndsTheProgramAtItsNextHostCall) {
  page.whileYielded = [&] { host.requestStop(); };
  EXPECT_THROW(host.waitUntil(host.now() + 1'000 * kMs), ProgramStop);
  EXPECT_THROW(host.stepBoundary(), ProgramStop);
}

TEST_F(WebHostTest, ARecordingPlaysItsKeysAtTheirTimesTakesNoneOfThePlayersAndStopsAtItsStop) {
  std::vector<Nanos> seen;
  host.observeKeys([&](Nanos at, const KeyEvent&) { seen.push_back(at); });
  const KeyEvent space{scan::kSpace, false, ' ', false};
  host.playKeys({{3 * kMs, space}, {5 * kMs, space}});
  host.stopAt(8 * kMs + 50'000);
  host.pressKey(space);  // the player's: only watching
  // A wait ends at the next key, as the replay's does.
  host.waitUntil(100 * kMs);
  EXPECT_EQ(host.now(), 3 * kMs);
  EXPECT_EQ(keys.presses, 1);
  EXPECT_THROW(run(10 * kMs), ProgramStop);
  EXPECT_EQ(keys.presses, 2);
  EXPECT_EQ(seen, (std::vector<Nanos>{3 * kMs, 5 * kMs}));
  // The call that reaches the stop ends at it, not a cost later.
  EXPECT_EQ(host.now(), 8 * kMs + 50'000);
}

TEST_F(WebHostTest, FastForwardRunsAheadOfThePagesClockAndStillYieldsToThePage) {
  host.setFastForward(true);
  page.perRead = 100'000;
  page.whileYielded = [&] { page.clock += 4 * kMs; };  // a yield of no time lasts a few ms
  run(1'000 * kMs);
  host.waitUntil(host.now() + 2'000 * kMs);
  EXPECT_LT(page.clock, 500 * kMs);
  EXPECT_GT(page.yields, 0);
  EXPECT_EQ(host.stalls(), 0u);
  // Let go, the game is held to the page's clock from where it stands.
  host.setFastForward(false);
  const Nanos from = host.now();
  run(50 * kMs);
  EXPECT_LE(host.now() - host.realNow(), WebHost::kMaxAhead);
  EXPECT_EQ(host.now(), from + 50 * kMs);
}

}  // namespace
}  // namespace vortaki
