// The stage layouts and their first colours, the aim reset, the stage-clear
// count and its bonus, the playfield reset, the game over's choice, and the
// colour draw and grid addressing that the layouts rest on.
#include "game/stages.h"

#include <cmath>
#include <string>
#include <vector>

#include "game/shot.h"
#include "tests/game/play_fixture.h"

namespace vortaki {
namespace {

using testing::PlayFixture;

class StagesTest : public PlayFixture {};

struct Alien {
  int col, row;
  float colour;  // 0: any drawn colour of the stage
};

struct StageCase {
  float level, colourCount;
  std::vector<Alien> aliens;
  Alien lastDrawn;  // the first shot takes its colour
};

std::vector<Alien> Drawn(std::vector<std::pair<int, int>> cells) {
  std::vector<Alien> out;
  for (auto [c, r] : cells) out.push_back({c, r, 0});
  return out;
}

std::vector<std::pair<int, int>> Row(int row) {
  std::vector<std::pair<int, int>> out;
  for (int c = 1; c <= 7; ++c) out.emplace_back(c, row);
  return out;
}

std::vector<std::pair<int, int>> Column(int col) {
  std::vector<std::pair<int, int>> out;
  for (int r = 1; r <= 7; ++r) out.emplace_back(col, r);
  return out;
}

template <typename T>
std::vector<T> Join(std::vector<T> a, const std::vector<T>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST_F(StagesTest, EachStageBuildsItsLayoutAndResetsTheAim) {
  const StageCase cases[] = {
      {1, 1, Drawn(Row(1)), {7, 1, 2}},
      {2, 2, Drawn(Join(Row(1), Row(2))), {7, 2, 0}},
      {3, 2, Drawn(Join(Column(2), Column(6))), {6, 7, 0}},
      {4, 3, {{1, 2, 2}, {2, 2, 2}, {3, 2, 3}, {4, 2, 2}, {5, 2, 2}, {6, 2, 2}, {7, 2, 2},
              {3, 1, 3}, {3, 3, 3}, {3, 4, 3}}, {3, 4, 3}},
      {5, 4, {{1, 1, 3}, {2, 1, 3}, {4, 1, 5}, {6, 1, 4}, {7, 1, 4}, {4, 2, 2}}, {4, 2, 2}},
      {6, 4, {{1, 1, 3}, {1, 2, 3}, {1, 3, 3}, {1, 4, 3}, {3, 1, 3}, {3, 2, 3}, {3, 3, 3}, {3, 4, 3},
              {2, 3, 3}, {5, 3, 4}, {5, 4, 4}, {4, 4, 4}, {6, 3, 5}, {6, 4, 5}, {7, 3, 5}}, {6, 4, 5}},
  };
  for (const StageCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "stage " << c.level);
    grid.clear();
    gs.level = c.level;
    gs.aimX = 387;
    gs.aimY = 467;
    DrawCircle(387, 467, 10, 4);
    EXPECT_EQ(BuildStage(), Entry::PlayLoopEntry);
    EXPECT_EQ(gs.colourCount, c.colourCount);
    EXPECT_EQ(gs.builtLevel, c.level);
    for (const Alien& a : c.aliens) {
      const float v = cell(a.col, a.row);
      if (a.colour == 0) {
        EXPECT_TRUE(v >= 2 && v <= c.colourCount + 1) << "cell " << a.col << "," << a.row;
      } else {
        EXPECT_EQ(v, a.colour) << "cell " << a.col << "," << a.row;
      }
    }
    EXPECT_EQ(aliensInField(), static_cast<int>(c.aliens.size()));
    EXPECT_EQ(gs.curColour, cell(c.lastDrawn.col, c.lastDrawn.row));
    EXPECT_EQ(gs.aimX, 360);
    EXPECT_EQ(gs.aimY, 440);
    EXPECT_EQ(pixel(360, 430), 15) << "cannon redrawn in white at the apex";
    EXPECT_EQ(pixel(387, 457), 0) << "old cannon erased";
  }
}

TEST_F(StagesTest, StageThreeAfterTheRestartLeavesColumnFourWithoutASlot) {
  gs.level = 3;
  BuildStage();
  for (int row = 0; row <= 10; ++row) EXPECT_NE(cell(4, row), CellSlot) << "row " << row;
  EXPECT_EQ(cell(3, 1), CellSlot);  // beside column 2
  EXPECT_EQ(cell(5, 1), CellSlot);  // beside column 6

  // Entered by passing stage 2 instead, the top row holds slots everywhere.
  grid.clear();
  for (int col = 1; col <= 8; ++col) cell(col, 1) = CellSlot;
  BuildStage();
  EXPECT_EQ(cell(4, 1), CellSlot);
}

TEST_F(StagesTest, TrapKeysDuringTheBuildMoveTheAimBeforeItIsReset) {
  static float builtLevelSeen = -1;
  builtLevelSeen = -1;
  M().keyboard.setTrapHandler(kTrapRight, [] {
    builtLevelSeen = gs.builtLevel;
    AimRight();
  });
  TrapsOn();
  gs.level = 2;
  m.key(0, testing::Keypad6());
  BuildStage();
  EXPECT_EQ(builtLevelSeen, 0) << "the handler ran inside the build";
  EXPECT_EQ(gs.aimX, 360);
  EXPECT_EQ(gs.aimY, 440);
}

struct ClearCase {
  const char* name;
  std::vector<Alien> aliens;
  bool passes;
};

TEST_F(StagesTest, FewerThanThreeAliensInTheFieldPassTheStage) {
  const ClearCase cases[] = {
      {"three aliens", {{1, 1, 2}, {4, 5, 3}, {7, 9, 2}}, false},
      {"two aliens", {{1, 1, 2}, {7, 9, 2}}, true},
      {"two, and two beyond the right wall that do not count", {{1, 1, 2}, {7, 9, 2}, {8, 1, 3}, {8, 2, 3}}, true},
      {"none", {}, true},
  };
  gs.fxOn = 0;
  gs.musicOn = 0;
  for (const ClearCase& c : cases) {
    SCOPED_TRACE(c.name);
    grid.clear();
    for (const Alien& a : c.aliens) cell(a.col, a.row) = a.colour;
    cell(5, 10) = CellSlot;  // below an alien that stood in row 9
    gs.level = 2;
    gs.score = 100;
    gs.timeLeft = 37;
    CheckStageClear();
    if (!c.passes) {
      EXPECT_EQ(gs.level, 2);
      EXPECT_EQ(gs.score, 100);
      EXPECT_EQ(aliensInField(), static_cast<int>(c.aliens.size()));
      continue;
    }
    EXPECT_EQ(gs.level, 3);
    EXPECT_EQ(gs.score, 100 + 370);
    EXPECT_EQ(aliensInField(), 0);
    for (int col = 1; col <= 8; ++col) {
      if (col == 8 && c.aliens.size() > 2) continue;
      EXPECT_EQ(cell(col, 1), CellSlot) << "top row, column " << col;
    }
    EXPECT_EQ(cell(5, 10), CellSlot) << "row 10 is kept";
    if (c.aliens.size() > 2) {
      EXPECT_EQ(cell(8, 1), 3);
      EXPECT_EQ(cell(8, 2), 3);
    }
  }
}

TEST_F(StagesTest, TheBonusCountsWithTonesUpToTheSecondsLeft) {
  gs.musicOn = 0;
  gs.timeLeft = 4;
  const auto tonesBefore = m.host.soundLog().size();
  StagePassed();
  EXPECT_EQ(gs.score, 40);
  // Four steps of two tones, then the four closing tones.
  std::vector<int> heard;
  for (auto i = tonesBefore; i < m.host.soundLog().size(); ++i)
    if (m.host.soundLog()[i].freqHz != 0) heard.push_back(m.host.soundLog()[i].freqHz);
  const std::vector<int> expected = {40, 100, 40, 100, 40, 100, 40, 100, 340, 800, 400, 900};
  EXPECT_EQ(heard, expected);
}

TEST_F(StagesTest, GameOverAsksAndOnlyOneContinues) {
  gs.musicOn = 0;
  struct {
    const char* name;
    KeyEvent key;
    float level, continueFlag;
  } const cases[] = {
      {"1", testing::Char('1'), 4, 1},
      {"2", testing::Char('2'), 1, 0},
      {"space", testing::Space(), 1, 0},
      {"keypad 4", testing::Keypad4(), 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "the key " << c.name);
    gs.level = 4;
    gs.score = 900;
    gs.gameOver = 0;
    gs.shotDone = 0;
    gs.continueFlag = 0;
    gs.shotX = 460;
    gs.shotY = 300;
    gs.curColour = 2;
    m.host.scheduleKey(m.host.now() + testing::seconds(3), c.key);
    GameOver();
    EXPECT_EQ(gs.level, c.level);
    EXPECT_EQ(gs.continueFlag, c.continueFlag);
    EXPECT_EQ(gs.score, 0);
    EXPECT_EQ(gs.gameOver, 1);
    EXPECT_EQ(gs.shotDone, 1);
    if (c.continueFlag == 1) {
      // The half-tone wipe blacks the even columns of the alien it drew.
      EXPECT_EQ(pixel(460, 280), 0);
      EXPECT_EQ(pixel(461, 280), 2);
    }
  }
}

TEST_F(StagesTest, GameOverWithTheShotOffTheScreenDoesNotHappen) {
  gs.shotX = 360;
  gs.shotY = 0;
  gs.score = 900;
  gs.curColour = 2;
  EXPECT_EQ(errorCodeOf([] { GameOver(); }), kIllegalFunctionCall);
  EXPECT_EQ(gs.score, 900);
  EXPECT_EQ(gs.gameOver, 0);
}

// The colour draw behind every random cell: the generator reseeded from the
// clock, then floored into the stage's colours. Its low byte carries over,
// so a second draw at the same clock reading differs.
TEST(ColourDrawTest, ReseedsFromTheClockAndFloorsIntoTheColours) {
  testing::HeadlessMachine m(TimeOfDay{12, 34, 56, 78});
  ASSERT_EQ(M().clock.seconds(), 45296.78125f);
  gs.colourCount = 3;
  PickColour();
  EXPECT_EQ(m.machine.random.state(), 6463939u);  // 0.385 x 3 floors to 1
  EXPECT_EQ(gs.curColour, 3);
  PickColour();
  EXPECT_EQ(m.machine.random.state(), 5073786u);  // 0.302 x 3 floors to 0
  EXPECT_EQ(gs.curColour, 2);
}

// Cell (col, row) is element col + 9 x row: column 9 is column 0 of the next
// row, and an address outside the 108 cells is an error, not a stray write.
TEST_F(StagesTest, GridColumnNineWrapsAndOutsideAddressesAreAnError) {
  grid.cell(9, 3) = CellSlot;
  EXPECT_EQ(grid.cell(0, 4), CellSlot);
  EXPECT_EQ(grid.cell(8.5, 3), CellEmpty) << "halves go to the even column";
  struct {
    double col, row;
  } const outside[] = {{0, 12}, {9, 11}, {0, -1}, {-1, 0}, {1e12, 0}, {std::nan(""), 1}};
  for (const auto& a : outside) {
    EXPECT_EQ(errorCodeOf([&] { grid.cell(a.col, a.row); }), kSubscriptOutOfRange) << a.col << "," << a.row;
  }
}

}  // namespace
}  // namespace vortaki
