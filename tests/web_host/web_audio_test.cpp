// Placing the speaker's changes for the audio thread: each at its own sample
// plus one offset, so spacing is exact; the offset follows the rendering's
// lead only when it has really moved.
#include "host/web/web_audio.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace vortaki {
namespace {

constexpr Nanos kMs = 1'000'000;

struct WebAudioTest : ::testing::Test {
  std::vector<std::pair<std::int64_t, int>> posted;
  WebAudio audio{[this](std::int64_t frame, int freqHz) { posted.emplace_back(frame, freqHz); }};

  // The audio thread `leadFrames` ahead of the page's clock at page time t.
  void report(Nanos t, std::int64_t leadFrames) { audio.follow(t * kSampleRate / 1'000'000'000 + leadFrames, t); }
  std::int64_t placedAt(std::uint64_t tick) {
    audio.sound(tick, 440);
    return posted.back().first - baseTickToSample(tick);
  }
};

TEST_F(WebAudioTest, NothingGoesToTheAudioThreadBeforeTheSoundIsOpen) {
  audio.sound(10, 440);
  EXPECT_TRUE(posted.empty());
  audio.open();
  audio.sound(11, 0);
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].second, 0);
}

TEST_F(WebAudioTest, AChangeIsPlacedTheRenderingsLeadPlusTheDistanceOnAndStaysThereThroughJitter) {
  audio.open();
  report(0, 2000);
  EXPECT_EQ(placedAt(100), 2000 + WebAudio::kDistance);
  // Bursts and late reports move the lead by a few milliseconds: a tune keeps its spacing.
  for (int i = 1; i <= 500; ++i) report(i * 5 * kMs, 2000 + (i % 2 == 0 ? 300 : -300));
  EXPECT_EQ(placedAt(200), 2000 + WebAudio::kDistance);
  EXPECT_EQ(audio.placements(), 1u);
}

TEST_F(WebAudioTest, AnAudioClockThatDriftsFromThePagesIsFollowed) {
  audio.open();
  report(0, 2000);
  Nanos t = 0;
  for (int i = 0; i < 500; ++i) report(t += 5 * kMs, 2000 + 2 * WebAudio::kMaxDrift);
  EXPECT_EQ(audio.placements(), 2u);
  EXPECT_NEAR(static_cast<double>(placedAt(300)), 2000 + 2 * WebAudio::kMaxDrift + WebAudio::kDistance,
              WebAudio::kMaxDrift);
}

}  // namespace
}  // namespace vortaki
