// Whole runs of the program on the headless machine: the menu, the stage
// clock and its time-out, the game over's two ways on, a shot off the top,
// recovery from another error, a space pressed during a flight, the time
// field's first cycle, and a passed stage on to the victory.
#include "game/program_flow.h"

#include <array>
#include <vector>

#include "services/rounding.h"
#include "tests/game/play_fixture.h"

namespace vortaki {
namespace {

using testing::Char;
using testing::HeadlessMachine;
using testing::PlayingStage;
using testing::Scenario;
using testing::StartedUp;
using testing::TitleShown;

// Lets the stage clock run out within about a second.
void NearlyOutOfTime() { gs.stageStart = f32(gs.stageStart - 149.0); }

TEST(FlowTest, KeypadFourWithNumLockOnQuitsFromTheMenu) {
  HeadlessMachine m;
  Scenario s(m);
  s.when(TitleShown, [&] { s.press(0, KeyEvent{scan::kKeypad4, false, '4', false}); });
  EXPECT_TRUE(s.run(60));
}

TEST(FlowTest, TimeOutThenContinueRebuildsTheSameStageWithScoreZero) {
  HeadlessMachine m;
  Scenario s(m);
  s.when(StartedUp, [] { gs.level = 2; })
      .when(TitleShown, [&] { s.press(0, Char('1')); })
      .when([] { return PlayingStage(2); },
            [] {
              gs.score = 500;
              grid.cell(1, 9) = 7;  // gone once the stage is rebuilt
              NearlyOutOfTime();
            })
      .when([] { return gs.timeLeft <= 0; }, [&] { s.press(2, Char('1')); })
      .when([] { return gs.gameOver == 1; },
            [] {
              EXPECT_EQ(gs.score, 0);
              EXPECT_EQ(gs.continueFlag, 1);
              EXPECT_EQ(gs.level, 2);
            })
      .when([] { return PlayingStage(2); },
            [] {
              EXPECT_EQ(gs.score, 0);
              EXPECT_EQ(gs.level, 2);
              EXPECT_EQ(grid.cell(1, 9), CellEmpty);
              EXPECT_EQ(grid.cell(1, 1) > 1 && grid.cell(7, 2) > 1, true);
            });
  s.run(120);
  EXPECT_TRUE(s.completed()) << "stopped waiting at stage " << s.stagesDone();
}

TEST(FlowTest, TimeOutThenAnyOtherKeyGoesBackToTheTitleAtStageOne) {
  HeadlessMachine m;
  Scenario s(m);
  std::size_t soundsAtGameOver = 0;
  s.when(StartedUp, [] { gs.level = 3; })
      .when(TitleShown, [&] { s.press(0, Char('1')); })
      .when([] { return PlayingStage(3); },
            [] {
              gs.musicOn = 0;  // no tune to mistake for the warning tone
              NearlyOutOfTime();
            })
      .when([] { return gs.timeLeft <= 0; }, [&] { s.press(2, Char('x')); })
      .when([] { return gs.gameOver == 1; },
            [&] {
              EXPECT_EQ(gs.level, 1);
              EXPECT_EQ(gs.continueFlag, 0);
              soundsAtGameOver = m.host.soundLog().size();
              s.press(0, Char('4'));  // read by the menu once the title is drawn
            });
  EXPECT_TRUE(s.run(120)) << "stopped waiting at stage " << s.stagesDone();
  // The cycle that ran the game over still sounds one warning tone, from a
  // clock reading taken after the two seconds of the prompt.
  int firstAfter = 0;
  for (auto i = soundsAtGameOver; i < m.host.soundLog().size() && firstAfter == 0; ++i)
    firstAfter = m.host.soundLog()[i].freqHz;
  EXPECT_GE(firstAfter, 3 * 152 + 237);
  EXPECT_LE(firstAfter, 3 * 155 + 237);
  EXPECT_EQ((firstAfter - 237) % 3, 0) << firstAfter;
}

// A passed stage (level above the one built) is built by the next play cycle
// on the same screen and grid; a level of 7 runs the victory, which ends in
// the menu at stage 1 with the score kept.
TEST(FlowTest, APassedStageIsBuiltOnTheSameScreenAndTheSixthEndsInTheVictory) {
  HeadlessMachine m;
  Scenario s(m);
  int marker = 0;
  s.when(TitleShown, [&] { s.press(0, Char('1')); })
      .when([] { return PlayingStage(1); },
            [&] {
              marker = m.machine.screen.pixel(600, 300) ^ 1;  // a wall tile pixel
              m.machine.screen.setPixel(600, 300, marker);
              grid.cell(3, 10) = CellSlot;  // row 10 survives a stage pass
              gs.score = 770;
              gs.level = 2;
            })
      .when([] { return PlayingStage(2); },
            [&] {
              EXPECT_EQ(m.machine.screen.pixel(600, 300), marker) << "the play screen was redrawn";
              EXPECT_EQ(grid.cell(3, 10), CellSlot);
              gs.level = 7;
              // Presses before the victory's last wait began do not end it; a later one does.
              for (int i = 1; i <= 40; ++i) s.press(2.0 * i, Char('4'));
            })
      .when([] { return gs.level == 1; },
            [] {
              EXPECT_EQ(gs.score, 770);
              EXPECT_EQ(gs.continueFlag, 0);
              EXPECT_EQ(gs.builtLevel, 2);
            });
  EXPECT_TRUE(s.run(150)) << "stopped waiting at stage " << s.stagesDone();
  EXPECT_TRUE(s.completed());
}

TEST(FlowTest, AShotOffTheTopBeepsKeepsItsColourAndRestartsTheClock) {
  HeadlessMachine m;
  Scenario s(m);
  float colour = 0, stageStart = 0;
  std::uint32_t randomState = 0;
  std::array<float, 108> cells{};
  std::size_t soundsBefore = 0;
  s.when(StartedUp, [] { gs.level = 3; })  // straight after the restart: column 4 has no slot
      .when(TitleShown, [&] { s.press(0, Char('1')); })
      .when([] { return PlayingStage(3); },
            [&] {
              colour = gs.curColour;
              stageStart = gs.stageStart;
              randomState = m.machine.random.state();
              cells = grid.cells();
              soundsBefore = m.host.soundLog().size();
              gs.stageStart = f32(gs.stageStart - 20.0);
              s.press(0, testing::Space());
            })
      .when([&] { return gs.stageStart > stageStart && gs.timeLeft == 150; },
            [&] {
              EXPECT_LT(gs.shotY - 40, -0.5) << "the alien's next image would start above the screen";
              EXPECT_EQ(gs.curColour, colour);
              EXPECT_EQ(m.machine.random.state(), randomState) << "no colour was drawn";
              EXPECT_TRUE(grid.cells() == cells);
              s.press(0.3, testing::Keypad6());  // the traps are on again
            })
      .when([] { return gs.aimX == 363; },
            [&] {
              bool beeped = false;
              for (auto i = soundsBefore; i < m.host.soundLog().size(); ++i) beeped |= m.host.soundLog()[i].freqHz != 0;
              EXPECT_TRUE(beeped);
            });
  s.run(60);
  EXPECT_TRUE(s.completed()) << "stopped waiting at stage " << s.stagesDone();
}

TEST(FlowTest, AnotherErrorRestoresTheOptionsButKeepsScoreAndContinue) {
  HeadlessMachine m;
  Scenario s(m);
  s.when(StartedUp, [] { gs.level = 2; })
      .when(TitleShown, [&] { s.press(0, Char('1')); })
      .when([] { return PlayingStage(2); },
            [] {
              gs.score = 1234;
              gs.continueFlag = 1;
              gs.speedDiv = 40;
              gs.fxOn = 0;
              gs.musicOn = 0;
              gs.aimStep = -1;
              throw GameError(kSubscriptOutOfRange);
            })
      .when([] { return PlayingStage(1); },
            [] {
              EXPECT_EQ(gs.speedDiv, 15);
              EXPECT_EQ(gs.fxOn, 1);
              EXPECT_EQ(gs.musicOn, 1);
              EXPECT_EQ(gs.aimStep, 3);
              EXPECT_EQ(gs.level, 1);
              EXPECT_EQ(gs.score, 1234);
              EXPECT_EQ(gs.continueFlag, 1);
            });
  s.run(60);
  EXPECT_TRUE(s.completed()) << "stopped waiting at stage " << s.stagesDone();
}

TEST(FlowTest, FirstShotOfStageOneAndASpacePressedDuringItsFlight) {
  HeadlessMachine m;
  Scenario s(m);
  double firstEnded = 0;
  s.when(TitleShown, [&] { s.press(0, Char('1')); })
      .when([] { return PlayingStage(1); },
            [&] {
              s.press(0, testing::Space());
              s.press(0.1, testing::Space());  // the first alien is still flying
            })
      .when([] { return gs.score == 200; },
            [&] {
              firstEnded = s.now();
              // It stuck below (4, 1) and cleared the L with its three neighbours above.
              for (int col : {3, 4, 5}) EXPECT_LE(grid.cell(col, 1), 1) << "column " << col;
              EXPECT_LE(grid.cell(4, 2), 1);
              for (int col : {1, 2, 6, 7}) EXPECT_EQ(grid.cell(col, 1), 2) << "column " << col;
              EXPECT_EQ(gs.level, 1);
            })
      .when([] { return grid.cell(4, 1) == 2; },
            [&] {
              EXPECT_LT(s.now() - firstEnded, 1.0) << "the second shot followed at once";
              EXPECT_EQ(gs.score, 200);
            });
  s.run(60);
  EXPECT_TRUE(s.completed()) << "stopped waiting at stage " << s.stagesDone();
}

// The pixels of the time field (text row 12 from column 12, five cells).
std::vector<std::uint8_t> TimeField(const Screen& screen) {
  std::vector<std::uint8_t> out;
  for (int y = 176; y < 192; ++y)
    for (int x = 88; x < 128; ++x) out.push_back(screen.pixel(x, y));
  return out;
}

// The time field as a number printed there on a black panel draws it.
std::vector<std::uint8_t> TimeFieldShowing(float value) {
  HeadlessHost host;
  Machine machine(host);
  machine.screen.setMode(ScreenMode::Graphics640x480);
  machine.text.locate(12, 12);
  machine.text.printNumber(value, true);
  return TimeField(machine.screen);
}

TEST(FlowTest, TheFirstCycleOfAStageShowsTheOldTime) {
  const auto showing0 = TimeFieldShowing(0);
  const auto showing150 = TimeFieldShowing(150);
  ASSERT_NE(showing0, showing150);
  HeadlessMachine m;
  Scenario s(m);
  s.when(TitleShown, [&] { s.press(0, Char('1')); })
      .when([] { return PlayingStage(1); }, [&] { EXPECT_EQ(TimeField(m.machine.screen), showing0); })
      .when([&] { return TimeField(m.machine.screen) == showing150; }, [] {});
  s.run(60);
  EXPECT_TRUE(s.completed()) << "stopped waiting at stage " << s.stagesDone();
}

// The time of day falls back to 0 at midnight; a stage started just before it
// still runs out after its 150 seconds.
TEST(FlowTest, AStagePlayedAcrossMidnightStillTimesOut) {
  HeadlessMachine m(TimeOfDay{23, 59, 0, 0});
  Scenario s(m);
  Nanos stageStarted = 0;
  s.when(TitleShown, [&] { s.press(0, Char('1')); })
      .when([] { return PlayingStage(1); }, [&] { stageStarted = m.host.now(); })
      .when([] { return gs.timeLeft <= 0; },
            [&] {
              const double stageSeconds = static_cast<double>(m.host.now() - stageStarted) / 1e9;
              EXPECT_GT(stageSeconds, 149.0);
              EXPECT_LT(stageSeconds, 152.0);
            });
  s.run(240);
  EXPECT_TRUE(s.completed());
}

// Whichever way the program ends, the machine bound before it is bound again
// (here the fixture's own; in the tools, none).
TEST(FlowTest, RunProgramGivesBackTheBindingItFoundOnEveryWayOut) {
  struct WayOut {
    const char* name;
    bool quitFromMenu;
  };
  for (const WayOut& way : {WayOut{"the host stops it", false}, WayOut{"the farewell page", true}}) {
    SCOPED_TRACE(way.name);
    HeadlessMachine outer;
    HeadlessHost host;
    Machine inner(host);
    if (way.quitFromMenu) host.scheduleKey(testing::seconds(20), Char('4'));
    host.stopAt(testing::seconds(60));
    try {
      RunProgram(inner);
    } catch (const ProgramStop&) {
    }
    EXPECT_EQ(host.ended(), way.quitFromMenu);
    EXPECT_EQ(&M(), &outer.machine);
  }
}

}  // namespace
}  // namespace vortaki
