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
  int wakes = 0;
  WebAudio audio{[this](std::int64_t frame, int freqHz) { posted.emplace_back(frame, freqHz); }, [this] { ++wakes; }};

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

namespace vortaki {
namespace {

// The page stopped its output while nothing sounded: its clock stood still
// meanwhile, so the changes that wake it wait for its first report and are
// placed by the lead that report shows, each at its own sample.
TEST_F(WebAudioTest, ChangesThatWakeTheOutputWaitForItsFirstReportAndArePlacedAnew) {
  audio.open();
  report(0, 2000);
  audio.sleep();
  audio.sound(48'000, 440);
  audio.sound(49'000, 0);
  EXPECT_TRUE(posted.empty());
  EXPECT_EQ(wakes, 1);
  // Suspended for 3 s: the audio clock is 3 s behind the page's.
  report(4'000 * kMs, 2000 - 3 * kSampleRate);
  ASSERT_EQ(posted.size(), 2u);
  EXPECT_FALSE(audio.asleep());
  const std::int64_t offset = 2000 - 3 * kSampleRate + WebAudio::kDistance;
  EXPECT_EQ(posted[0], std::make_pair(baseTickToSample(48'000) + offset, 440));
  EXPECT_EQ(posted[1], std::make_pair(baseTickToSample(49'000) + offset, 0));
  EXPECT_EQ(placedAt(50'000), offset);
}

}  // namespace
}  // namespace vortaki
