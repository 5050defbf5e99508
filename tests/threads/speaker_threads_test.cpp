// The speaker with real threads: a game thread appending tones and music in
// background mode (waiting for room as the queue fills) while a playback
// thread advances the tick. Every entry must be heard once, in order, for its
// full length.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "services/music_string.h"
#include "services/speaker.h"

namespace vortaki {
namespace {

// A host whose clock is driven by the playback thread; the game thread only
// reads it and spins in its waits.
class ThreadedHost : public Host, public SoundSink {
 public:
  Nanos now() const override { return now_.load(); }
  TimeOfDay startTime() const override { return {}; }
  void spend(Nanos) override {}
  void stepBoundary() override {}
  void waitUntil(Nanos deadline) override {
    while (now_.load() < deadline) std::this_thread::yield();
  }
  void attach(KeySink*, FrameSource*, PlaybackClient*) override {}
  SoundSink& soundSink() override { return *this; }
  void programEnded() override {}

  void sound(std::uint64_t tick, int freqHz) override {
    std::lock_guard<std::mutex> lock(mutex_);
    log_.push_back({tick, freqHz});
  }

  // The playback thread's tick: the clock moves to the middle of tick t.
  void reach(std::uint64_t t) { now_.store((baseTickToNanos(t) + baseTickToNanos(t + 1)) / 2); }

  std::vector<std::pair<std::uint64_t, int>> log() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return log_;
  }

 private:
  std::atomic<Nanos> now_{0};
  mutable std::mutex mutex_;
  std::vector<std::pair<std::uint64_t, int>> log_;
};

TEST(SpeakerThreads, EveryEntryIsPlayedOnceInOrderWhileTheGameAppends) {
  ThreadedHost host;
  Speaker sp{host};
  const char* const kTune = "T255L64CDEFGAB>C<P64L32MSCDE";

  // What the game thread will queue, in order: distinct tones, then tunes.
  std::vector<ToneEntry> expected;
  MusicState state;
  state.musicMode = MusicMode::Background;
  for (int i = 0; i < 150; ++i) expected.push_back({EntryKind::Tone, 3, static_cast<std::uint16_t>(100 + i)});
  for (int i = 0; i < 20; ++i) parseMusic(kTune, state, [&](const ToneEntry& e) { expected.push_back(e); });

  std::atomic<bool> producing{true};
  std::thread game([&] {
    sp.playMusic("MB");
    for (int i = 0; i < 150; ++i) sp.tone(100 + i, 0.1f);
    for (int i = 0; i < 20; ++i) sp.playMusic(kTune);
    producing.store(false);
  });
  std::thread playback([&] {
    std::uint64_t tick = 0;
    while (producing.load() || sp.playing()) {
      host.reach(++tick);
      sp.advancePlayback(tick);
      if (tick % 4 == 0) std::this_thread::yield();
    }
  });
  game.join();
  playback.join();

  // Rests, gaps and run-dry moments are all silence: compare the sounding
  // entries and check each lasts its length up to the next change.
  const auto log = host.log();
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.back().second, 0);
  for (std::size_t i = 1; i < log.size(); ++i) ASSERT_GE(log[i].first, log[i - 1].first) << i;
  std::size_t next = 0;  // the expected entry to hear next
  for (std::size_t i = 0; i + 1 < log.size(); ++i) {
    if (log[i].second == 0) continue;
    while (next < expected.size() && (expected[next].kind == EntryKind::Gap || expected[next].freqHz == 0)) ++next;
    ASSERT_LT(next, expected.size()) << "more tones heard than queued";
    EXPECT_EQ(log[i].second, expected[next].freqHz) << "change " << i;
    EXPECT_EQ(log[i + 1].first - log[i].first, expected[next].ticks) << "change " << i;
    ++next;
  }
  while (next < expected.size() && (expected[next].kind == EntryKind::Gap || expected[next].freqHz == 0)) ++next;
  EXPECT_EQ(next, expected.size()) << "tones queued but never heard";
  EXPECT_EQ(sp.queuedEntries(), 0);
}

TEST(SpeakerThreads, ForegroundWaitsAndAStopWhilePlaybackRuns) {
  ThreadedHost host;
  Speaker sp{host};
  std::atomic<bool> producing{true};
  bool silentAfterStop = false;
  std::thread game([&] {
    for (int i = 0; i < 50; ++i) sp.tone(200 + i, 0.1f);  // the busy rule's waits
    sp.playMusic("T255L64CDEFGAB");
    sp.playMusic("MBL4CDEFGABCDEFGAB");
    sp.tone(0, 0.0f);
    silentAfterStop = !sp.playing() && sp.queuedEntries() == 0;
    producing.store(false);
  });
  std::thread playback([&] {
    for (std::uint64_t tick = 1; producing.load(); ++tick) {
      host.reach(tick);
      sp.advancePlayback(tick);
      if (tick % 4 == 0) std::this_thread::yield();
    }
  });
  game.join();
  playback.join();

  EXPECT_TRUE(silentAfterStop);
  const auto log = host.log();
  ASSERT_GT(log.size(), 50u);
  EXPECT_EQ(log.back().second, 0);
  // The foreground tones are heard once each, in order, for their 3 ticks
  // (this playback outruns the game, so silences may come between them).
  int heard = 0;
  for (std::size_t i = 0; i + 1 < log.size() && heard < 50; ++i) {
    if (log[i].second == 0) continue;
    EXPECT_EQ(log[i].second, 200 + heard) << i;
    EXPECT_EQ(log[i + 1].first - log[i].first, 3u) << i;
    ++heard;
  }
  EXPECT_EQ(heard, 50);
}

}  // namespace
}  // namespace vortaki
