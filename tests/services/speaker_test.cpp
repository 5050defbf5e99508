// The speaker on the headless host, in emulated time: when each call
// returns under the busy rule and the full queue, what is heard (the sound
// log), stopping, the alert, and bad arguments.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "host/headless/headless_host.h"
#include "services/game_error.h"
#include "services/speaker.h"

namespace vortaki {
namespace {

constexpr const char* kVictorySecond = "MbT250L8O2B>EGAA+BA+AL4G<B>DL2E.L32F+.G.F+.L8EL4DL2E.";
constexpr const char* kFinaleFirst = "MNT250L8O2DL4F+L8F+F+EF+L4G.F+L8F+L4EL8EEDEL4F+.DL8DL4F+";
constexpr const char* kFinaleSecond = "L8F+F+EF+L4G.BL8BL4AL8AL4GL8EL2Dmn";

using Log = std::vector<HeadlessHost::SoundChange>;

class SpeakerTest : public ::testing::Test {
 protected:
  SpeakerTest() { host.attach(nullptr, nullptr, &sp); }
  ~SpeakerTest() override { host.attach(nullptr, nullptr, nullptr); }

  std::uint64_t tickNow() const { return nanosToBaseTick(host.now()); }
  // Lets emulated time run until playback has stopped.
  void playOut() {
    for (int i = 0; i < 100000 && sp.playing(); ++i) host.waitUntil(host.now() + 1'000'000);
    ASSERT_FALSE(sp.playing());
  }
  const Log& log() const { return host.soundLog(); }

  HeadlessHost host;
  Speaker sp{host};
};

void expectLog(const Log& got, const std::vector<std::pair<std::uint64_t, int>>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(got[i].tick, want[i].first) << "change " << i;
    EXPECT_EQ(got[i].freqHz, want[i].second) << "change " << i;
  }
}

TEST_F(SpeakerTest, FourForegroundTonesFollowTheBusyRuleAndSoundBackToBack) {
  // 0.5 clock ticks: 11 units, 16 base ticks. The first tone begins at the
  // tick after the call (tick 1) and ends at 17; the second plays 17..33.
  std::vector<std::uint64_t> returned;
  for (int hz : {500, 600, 700, 800}) {
    sp.tone(hz, 0.5f);
    returned.push_back(tickNow());
  }
  // Two return at once; the third as the first is down to its last tick,
  // the fourth as the second is.
  EXPECT_EQ(returned, (std::vector<std::uint64_t>{0, 0, 16, 32}));
  playOut();
  expectLog(log(), {{1, 500}, {17, 600}, {33, 700}, {49, 800}, {65, 0}});
}

TEST_F(SpeakerTest, ToneLengthIsDurationTimes22RoundedHalvesToEven) {
  struct Case {
    float duration;
    std::uint64_t ticks;
  };
  for (const Case c : {Case{0.5f, 16}, Case{0.3f, 10}, Case{0.2f, 6}, Case{0.1f, 3}, Case{0.04f, 1},
                       Case{0.02f, 0} /* 0.44: nothing */, Case{0.25f, 9} /* 5.5 -> 6 */,
                       Case{0.75f, 24} /* 16.5 -> 16 */, Case{2000.0f, 65535} /* 66000 */,
                       Case{65535.4f, 65535} /* n at most 65535 */}) {
    HeadlessHost h;
    Speaker s{h};
    h.attach(nullptr, nullptr, &s);
    s.tone(1000, c.duration);
    for (int i = 0; i < 10 && s.playing(); ++i) h.waitUntil(h.now() + 20'000'000'000);
    if (c.ticks == 0) {
      EXPECT_TRUE(h.soundLog().empty()) << c.duration;
    } else {
      ASSERT_EQ(h.soundLog().size(), 2u) << c.duration;
      EXPECT_EQ(h.soundLog()[1].tick - h.soundLog()[0].tick, c.ticks) << c.duration;
    }
    h.attach(nullptr, nullptr, nullptr);
  }
}

TEST_F(SpeakerTest, ForegroundMusicWaitsForEarlierTonesAndItsOwnNotes) {
  sp.tone(500, 0.5f);  // ticks 1..17
  sp.tone(600, 0.5f);  // 17..33
  sp.playMusic("T250L16CD");
  const std::uint64_t returnedAt = tickNow();
  playOut();
  // C: 21 units sounding (31 ticks), 3 silent (4); D likewise.
  expectLog(log(), {{1, 500}, {17, 600}, {33, 1047}, {64, 0}, {68, 1175}, {99, 0}, {103, 0}});
  // Busy until D is the only tone waiting (gaps do not count) and C is down
  // to its last tick.
  EXPECT_EQ(returnedAt, 63u);
}

TEST_F(SpeakerTest, TheModeAtTheEndOfTheTextDecidesTheWait) {
  sp.playMusic("T250L16CCMB");  // begun in foreground, ends in background
  EXPECT_EQ(tickNow(), 0u);
  playOut();
  ASSERT_EQ(log().size(), 5u);  // two notes with their gaps, then silence
  sp.playMusic("CCMF");         // begun in background, waits for itself
  // Its first C (21 units, 31 ticks) is down to its last tick.
  ASSERT_EQ(log().size(), 6u);
  EXPECT_EQ(tickNow(), log()[5].tick + 30);
}

TEST_F(SpeakerTest, ForegroundToneWaitsBeforeItsFrequencyIsChecked) {
  sp.tone(500, 0.5f);
  sp.tone(600, 0.5f);
  EXPECT_THROW(sp.tone(20, 0.5f), GameError);
  EXPECT_EQ(tickNow(), 16u);  // as a good third tone would have returned
  EXPECT_EQ(sp.queuedEntries(), 1);
  // A tone too short to sound does nothing, so its frequency is never looked at.
  EXPECT_NO_THROW(sp.tone(20, 0.02f));
}

TEST_F(SpeakerTest, BackgroundTuneQueuesAllAndFollowingTonesWaitForRoom) {
  sp.playMusic(kVictorySecond);
  EXPECT_EQ(tickNow(), 0u);
  EXPECT_EQ(sp.queuedEntries(), 36);
  EXPECT_EQ(sp.musicState().musicMode, MusicMode::Background);

  std::vector<std::uint64_t> returned;
  for (int r = 1; r <= 4; ++r) {
    sp.tone(100 * r, 0.1f);
    returned.push_back(tickNow());
    EXPECT_EQ(sp.queuedEntries(), r == 1 ? 37 : 38);
  }
  // Two fit at once; after that each waits for an entry to be taken out.
  ASSERT_EQ(log().size(), 2u);
  EXPECT_EQ(returned[0], 0u);
  EXPECT_EQ(returned[1], 0u);
  EXPECT_EQ(returned[2], log()[0].tick);  // the first entry begins and so leaves the queue
  EXPECT_EQ(returned[3], log()[1].tick);
  playOut();
  EXPECT_EQ(log().size(), 36u + 4u + 1u);
  EXPECT_EQ(log()[36].freqHz, 100);
  EXPECT_EQ(log()[39].freqHz, 400);
}

TEST_F(SpeakerTest, FinaleHalvesInBackgroundReturnWhenTheLastEntryFindsRoom) {
  sp.playMusic("Mb");
  sp.playMusic(kFinaleFirst);
  EXPECT_EQ(tickNow(), 0u);
  sp.playMusic(kFinaleSecond);
  // 60 entries: the call returns as the 22nd begins, leaving 38 queued.
  EXPECT_EQ(sp.queuedEntries(), 38);
  ASSERT_EQ(log().size(), 22u);
  EXPECT_EQ(tickNow(), log()[21].tick);
  playOut();
  ASSERT_EQ(log().size(), 61u);
  for (std::size_t i = 1; i < log().size(); ++i) EXPECT_GT(log()[i].tick, log()[i - 1].tick);
  EXPECT_EQ(log().back().freqHz, 0);
}

TEST_F(SpeakerTest, ToneOfDurationZeroStopsBackgroundMusicAtOnce) {
  sp.playMusic("MBT120L4CDEFGAB");
  host.waitUntil(host.now() + 400'000'000);
  ASSERT_TRUE(sp.playing());
  const std::size_t heard = log().size();
  sp.tone(5, 0.0f);  // the frequency is not looked at
  EXPECT_FALSE(sp.playing());
  EXPECT_EQ(sp.queuedEntries(), 0);
  ASSERT_EQ(log().size(), heard + 1);
  EXPECT_EQ(log().back().tick, tickNow());
  EXPECT_EQ(log().back().freqHz, 0);
  host.waitUntil(host.now() + 3'000'000'000);
  EXPECT_EQ(log().size(), heard + 1);
  // Stopping when silent reports nothing more, and a new tone plays again.
  sp.tone(300, 0.0f);
  sp.tone(300, 0.1f);
  playOut();
  EXPECT_EQ(log().size(), heard + 3);
}

TEST_F(SpeakerTest, BeepWaitsForPlaybackToStopInEitherMode) {
  sp.playMusic("MBT250L8CD");
  sp.beep();
  ASSERT_EQ(log().size(), 5u);  // C, gap, D, gap, stop
  const std::uint64_t stoppedAt = log()[4].tick;
  EXPECT_EQ(tickNow(), stoppedAt);
  playOut();
  expectLog(Log(log().begin() + 4, log().end()), {{stoppedAt, 0}, {stoppedAt + 1, 800}, {stoppedAt + 147, 0}});
}

TEST_F(SpeakerTest, BadToneArgumentsAreIllegalFunctionCalls) {
  struct Case {
    double hz;
    float duration;
  };
  const Case bad[] = {{440, -0.1f},   {440, 65535.5f},  {440, std::nanf("")}, {1, 1},     {36, 1},
                      {36.5, 1} /* rounds to 36 */,     {-440, 1},            {32768, 1}, {std::nan(""), 1}};
  for (const Case c : bad) {
    SCOPED_TRACE(::testing::Message() << c.hz << " Hz for " << c.duration);
    try {
      sp.tone(c.hz, c.duration);
      ADD_FAILURE() << "accepted";
    } catch (const GameError& e) {
      EXPECT_EQ(e.code(), kIllegalFunctionCall);
    }
  }
  EXPECT_EQ(sp.queuedEntries(), 0);
  // The limits themselves are fine, and silence is a tone too.
  sp.playMusic("MB");
  for (double hz : {37.0, 32767.0, 0.0, 36.6}) EXPECT_NO_THROW(sp.tone(hz, 0.1f)) << hz;
  EXPECT_NO_THROW(sp.tone(440, 65535.4f));
}

TEST_F(SpeakerTest, MusicFailingPartWayKeepsWhatWasQueuedAndPlaysIt) {
  EXPECT_THROW(sp.playMusic("MBT250L8CDZ"), GameError);
  EXPECT_EQ(sp.musicState().musicMode, MusicMode::Background);
  EXPECT_EQ(sp.queuedEntries(), 4);
  EXPECT_TRUE(sp.playing());
  // A later wait on the queue does not hang.
  sp.playMusic("MF");
  sp.beep();
  playOut();
  EXPECT_EQ(log().size(), 4u + 1u + 2u);
}

}  // namespace
}  // namespace vortaki
