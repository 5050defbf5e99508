// A whole game played through the keyboard from program start: "1" at the
// menu, all six stages won by the autoplayer, the victory to its last
// picture, a key back to the title, and "4" to the farewell page. With
// VORTAKI_RECORD_KEYS naming a file, every key pressed is written there as a
// key script that replays the same game.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "game/game_state.h"
#include "tests/screens/screen_text.h"
#include "tests/support/autoplayer.h"
#include "tests/support/headless_machine.h"

namespace vortaki {
namespace {

using testing::AutoPlayer;
using testing::HeadlessMachine;
using testing::KeyDigit;
using testing::KeySpace;
using testing::TextMismatch;

struct Bonus {
  float level, points, timeLeft;
};

TEST(WholeGame, TheAutoplayerWinsAllSixStagesAndTheVictoryLeadsBackToTheMenu) {
  HeadlessMachine m;
  AutoPlayer player(m);
  const Screen& screen = m.machine.screen;
  auto shows = [&](int row, int column, const char* text) {
    return screen.mode() == ScreenMode::Graphics640x480 && TextMismatch(screen, row, column, text, 15).empty();
  };

  enum class Watch { Title, Playing, Victory, BackToTitle, Farewell } watch = Watch::Title;
  std::vector<float> levels;
  std::vector<Bonus> bonuses;
  float score = 0;
  float scoreAtVictory = -1;
  bool messagesShown = false;
  bool lastPictureShown = false;

  player.onWatch([&] {
    // Level 0 is the state before the start-up.
    if (gs.level != 0 && (levels.empty() || levels.back() != gs.level)) levels.push_back(gs.level);
    // Points come one by one (50 a cleared alien, 75 a fall); anything else is a time bonus.
    if (gs.score != score) {
      const float points = gs.score - score;
      if (points != 50 && points != 75) bonuses.push_back({gs.level, points, gs.timeLeft});
      score = gs.score;
    }
    switch (watch) {
      case Watch::Title:
        // The title's last line is printed just before the menu loop starts.
        if (gs.introShown == 1 && shows(27, 39, "ZEP TALDOR (1997)")) {
          player.press(KeyDigit('1'));
          watch = Watch::Playing;
        }
        break;
      case Watch::Playing:
        if (gs.level == 7) {
          scoreAtVictory = gs.score;
          player.note("victory at " + testing::ScriptTime(m.host.now()));
          watch = Watch::Victory;
        }
        break;
      case Watch::Victory:
        if (shows(13, 30, "IT'S ok!!!!!!") && shows(15, 30, "You have beaten the aliens!") &&
            shows(17, 30, "The earth is free!"))
          messagesShown = true;
        // The last picture: everything else has scrolled away.
        if (shows(5, 1, "The earth is save!") && shows(7, 1, "I'll give you thanks for playing this game!")) {
          lastPictureShown = true;
          player.press(KeySpace());
          watch = Watch::BackToTitle;
        }
        break;
      case Watch::BackToTitle:
        if (gs.level == 1 && gs.introShown == 1 && shows(27, 39, "ZEP TALDOR (1997)")) {
          EXPECT_EQ(gs.continueFlag, 0);
          player.press(KeyDigit('4'));
          watch = Watch::Farewell;
        }
        break;
      case Watch::Farewell:
        break;
    }
  });

  const bool ended = player.run(900);
  if (const char* path = std::getenv("VORTAKI_RECORD_KEYS")) {
    EXPECT_TRUE(player.writeScript(path)) << path;
  }

  EXPECT_FALSE(player.sawGameOver()) << "the player lost a stage (VORTAKI_AUTOPLAY_TRACE shows its shots)";
  ASSERT_TRUE(ended) << "stopped at " << player.now() << " s in watch " << static_cast<int>(watch) << ", level "
                     << gs.level << " after " << player.shotsFired() << " shots";
  EXPECT_EQ(levels, (std::vector<float>{1, 2, 3, 4, 5, 6, 7, 1}));
  EXPECT_EQ(player.misforecasts(), std::vector<std::string>{});

  ASSERT_EQ(bonuses.size(), 6u);
  for (std::size_t i = 0; i < bonuses.size(); ++i) {
    SCOPED_TRACE("stage " + std::to_string(i + 1));
    EXPECT_EQ(bonuses[i].level, static_cast<float>(i + 1));
    EXPECT_GT(bonuses[i].timeLeft, 0);
    EXPECT_EQ(bonuses[i].points, 10 * bonuses[i].timeLeft);
  }

  EXPECT_TRUE(messagesShown);
  EXPECT_TRUE(lastPictureShown);
  // The victory keeps the score of the won game.
  EXPECT_EQ(scoreAtVictory, score);
  EXPECT_EQ(gs.score, score);

  EXPECT_EQ(screen.mode(), ScreenMode::Text80x25);
  const std::string firstRow(m.machine.screen.textCells(), 17);
  EXPECT_EQ(firstRow, "This game is free");
}

}  // namespace
}  // namespace vortaki
