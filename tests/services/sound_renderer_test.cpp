// The square-wave renderer: changes switched at the exact sample of their
// base tick, over a long tune as over a short one, silence, the Nyquist
// limit, pitch and level, and the streaming form matching the batch.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "services/sound_renderer.h"

namespace vortaki {
namespace {

Nanos endOfTick(std::uint64_t t) { return sampleToNanos(baseTickToSample(t)) + 1; }

bool allZero(const std::vector<std::int16_t>& s, std::int64_t from, std::int64_t to) {
  return std::all_of(s.begin() + from, s.begin() + to, [](std::int16_t v) { return v == 0; });
}

int signChanges(const std::vector<std::int16_t>& s, std::int64_t from, std::int64_t to) {
  int n = 0;
  for (std::int64_t i = from + 1; i < to; ++i) n += (s[i - 1] < 0) != (s[i] < 0);
  return n;
}

TEST(SoundRenderer, SwitchesAtTheSampleOfEachChange) {
  const std::vector<ToneChange> tune = {{10, 440}, {30, 0}, {50, 880}, {80, 0}};
  const auto out = renderSound(tune, endOfTick(100));
  ASSERT_EQ(static_cast<std::int64_t>(out.size()), baseTickToSample(100));
  const std::int64_t s10 = baseTickToSample(10), s30 = baseTickToSample(30);
  const std::int64_t s50 = baseTickToSample(50), s80 = baseTickToSample(80);
  EXPECT_EQ(s10, 824);  // 10 x 2048 x 48000 / 1,193,180 = 823.9
  EXPECT_TRUE(allZero(out, 0, s10));
  EXPECT_NE(out[s10], 0);
  EXPECT_NE(out[s30 - 1], 0);
  EXPECT_TRUE(allZero(out, s30, s50));
  EXPECT_NE(out[s50], 0);
  EXPECT_NE(out[s80 - 1], 0);
  EXPECT_TRUE(allZero(out, s80, static_cast<std::int64_t>(out.size())));
}

TEST(SoundRenderer, NoDriftOverALongTune) {
  // 4000 entries of 3 ticks, tone and silence by turns: about 20 s.
  std::vector<ToneChange> tune;
  for (std::uint64_t i = 0; i < 4000; ++i) tune.push_back({1 + 3 * i, i % 2 == 0 ? 1000 : 0});
  const auto out = renderSound(tune, endOfTick(1 + 3 * 4000));
  for (std::uint64_t i = 1; i < tune.size(); ++i) {
    const std::int64_t s = baseTickToSample(tune[i].tick);
    if (tune[i].freqHz == 0) {
      ASSERT_TRUE(out[s - 1] != 0 && out[s] == 0) << "tone ends at entry " << i;
    } else {
      ASSERT_TRUE(out[s - 1] == 0 && out[s] != 0) << "tone starts at entry " << i;
    }
  }
}

TEST(SoundRenderer, PitchAndLevel) {
  const auto out = renderSound(std::vector<ToneChange>{{0, 1000}}, kNanosPerSecond);
  ASSERT_EQ(out.size(), 48000u);
  EXPECT_NEAR(signChanges(out, 0, 48000), 2000, 2);
  const auto [lo, hi] = std::minmax_element(out.begin(), out.end());
  EXPECT_EQ(*hi, 9830);  // 0.3 of full scale
  EXPECT_EQ(*lo, -9830);
  // Band-limited: an edge passes through intermediate values, not just the two levels.
  EXPECT_TRUE(std::any_of(out.begin(), out.end(), [](std::int16_t v) { return std::abs(v) < 9000; }));
}

TEST(SoundRenderer, SilenceForZeroNegativeAndAtOrAboveNyquist) {
  for (int hz : {0, -5, 24000, 30000, 32767}) {
    const auto out = renderSound(std::vector<ToneChange>{{0, hz}}, kNanosPerSecond / 10);
    EXPECT_TRUE(allZero(out, 0, static_cast<std::int64_t>(out.size()))) << hz;
  }
  const auto high = renderSound(std::vector<ToneChange>{{0, 5000}}, kNanosPerSecond);
  EXPECT_NEAR(signChanges(high, 0, 48000), 10000, 2);
}

TEST(SoundRenderer, StreamingInBlocksMatchesTheBatch) {
  const std::vector<ToneChange> tune = {{3, 523}, {40, 0}, {44, 659}, {90, 2093}, {91, 37}, {200, 0}};
  const auto batch = renderSound(tune, endOfTick(220));
  SoundRenderer voice;
  for (const ToneChange& c : tune) voice.changeAt(baseTickToSample(c.tick), c.freqHz);  // all ahead of time
  std::vector<std::int16_t> streamed(batch.size());
  std::size_t done = 0;
  for (std::size_t block = 1; done < streamed.size(); block = block * 3 + 1) {
    const std::size_t n = std::min(block, streamed.size() - done);
    voice.render(streamed.data() + done, n);
    done += n;
  }
  EXPECT_EQ(streamed, batch);
}

TEST(SoundRenderer, SkipToKeepsThePositionExactAndLateChangesApplyAtOnce) {
  const std::int64_t s = baseTickToSample(10'000'000);  // about 4.8 hours in
  SoundRenderer voice;
  voice.changeAt(s, 500);
  voice.skipTo(s - 3);
  std::int16_t out[6];
  voice.render(out, 6);
  EXPECT_EQ(voice.position(), s + 3);
  EXPECT_TRUE(out[0] == 0 && out[1] == 0 && out[2] == 0);
  EXPECT_NE(out[3], 0);
  voice.changeAt(0, 0);  // in the past: from the next sample
  voice.render(out, 1);
  EXPECT_EQ(out[0], 0);
}

TEST(SoundRenderer, TooManyPendingChangesApplyTheOldestEarly) {
  SoundRenderer voice;
  for (int i = 0; i < 1000; ++i) voice.changeAt(1000 + i, i % 2 == 0 ? 0 : 440);
  std::vector<std::int16_t> out(3000);
  voice.render(out.data(), out.size());
  EXPECT_NE(out.back(), 0);  // the last change (440 Hz) stands
}

}  // namespace
}  // namespace vortaki
