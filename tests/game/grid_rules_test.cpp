// The grid's rules on small layouts: landing and the death row, the slots a
// landing makes, the L test in its four turns, the clearing of the 3 x 3
// block in its fixed order, and the single drop scan with its hold rule.
#include "game/grid_rules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "game/image_stores.h"
#include "seam/pacing_costs.h"
#include "screens/play_screen.h"
#include "tests/screens/screen_text.h"
#include "tests/support/headless_machine.h"

namespace vortaki {
namespace {

using testing::HeadlessMachine;
using Cell = std::pair<int, int>;  // column, row

// Watches the game at every step boundary: the order in which aliens leave
// the grid, and how often a "50" appears at the text position of each cell.
class GridWatch {
 public:
  // popUpCells: the cells whose text position is watched for the "50".
  explicit GridWatch(HeadlessHost& host, std::vector<Cell> popUpCells = {}) : state_(std::make_shared<State>()) {
    state_->host = &host;
    state_->popUpCells = std::move(popUpCells);
    state_->last = grid.cells();
    Schedule(state_);
  }
  ~GridWatch() { stop(); }
  GridWatch(const GridWatch&) = delete;
  GridWatch& operator=(const GridWatch&) = delete;
  // No more looks: the clock may then run on in big jumps.
  void stop() { state_->stopped = true; }
  const std::vector<Cell>& removed() const { return state_->removed; }
  int popUps(Cell c) const { return state_->popUps[c]; }
  // Also runs `look` at every step boundary, until stopped.
  void onLook(std::function<void()> look) { state_->extra = std::move(look); }

 private:
  struct State {
    HeadlessHost* host = nullptr;
    bool stopped = false;
    std::array<float, kGridColumns * kGridRows> last{};
    std::vector<Cell> popUpCells;
    std::vector<Cell> removed;
    std::map<Cell, int> popUps;
    std::map<Cell, bool> shown;
    std::function<void()> extra;
  };

  // Text in the cell's pop-up position, while the face's body above it is gone.
  static bool PopUpShown(const Screen& screen, Cell c) {
    if (screen.pixel(40 * c.first + 200, 40 * c.second + 5) != 0) return false;
    const int row = static_cast<int>(std::nearbyint(2.5 * c.second + 2));
    const int column = 5 * c.first + 25;
    for (int y = 16 * (row - 1); y < 16 * row; ++y)
      for (int x = 8 * (column - 1); x < 8 * (column + 1); ++x)
        if (screen.pixel(x, y) != 0) return true;
    return false;
  }

  static void Look(State& s) {
    const auto& now = grid.cells();
    for (int i = 0; i < kGridColumns * kGridRows; ++i) {
      const Cell c{i % kGridColumns, i / kGridColumns};
      if (s.last[i] > 1 && now[i] <= 1) s.removed.push_back(c);
    }
    for (const Cell& c : s.popUpCells) {
      const bool shown = PopUpShown(M().screen, c);
      if (shown && !s.shown[c]) ++s.popUps[c];
      s.shown[c] = shown;
    }
    s.last = now;
    if (s.extra) s.extra();
  }

  static void Schedule(const std::shared_ptr<State>& s) {
    // Each step boundary lies at least one dispatch point after the one before.
    s->host->scheduleSnapshot(s->host->now() + pacing::kDispatchPoint, [s] {
      if (s->stopped) return;
      Look(*s);
      Schedule(s);
    });
  }

  std::shared_ptr<State> state_;
};

class GridRules : public ::testing::Test {
 protected:
  void SetUp() override {
    hm.machine.screen.setMode(ScreenMode::Graphics640x480);
    for (int n = 1; n <= 15; ++n) gs.alienSprites[n] = hm.machine.screen.createImageStore(kAlienStoreBytes);
    BuildAlienSprites();
    hm.machine.screen.clearScreen();
    gs.fxOn = 0;
    gs.musicOn = 0;
  }

  // Puts aliens into the grid and draws them, as a stage build would.
  void Layout(const std::vector<std::pair<Cell, float>>& aliens) {
    for (const auto& [c, colour] : aliens) grid.cell(c.first, c.second) = colour;
    DrawLayout();
  }

  void Land(Cell c, float colour) {
    gs.hitCol = static_cast<float>(c.first);
    gs.hitRow = static_cast<float>(c.second);
    gs.curColour = colour;
    LandShot();
  }

  // The tones heard from now on until the speaker is quiet, without silences
  // and without repeats.
  std::vector<int> TonesHeard() {
    hm.host.waitUntil(hm.host.now() + testing::seconds(1));
    std::vector<int> heard;
    for (const auto& change : hm.host.soundLog())
      if (change.freqHz != 0 && (heard.empty() || heard.back() != change.freqHz)) heard.push_back(change.freqHz);
    return heard;
  }

  float At(Cell c) { return grid.cell(c.first, c.second); }

  HeadlessMachine hm;
};

TEST_F(GridRules, DeathRowEndsTheGameWithoutPlacingTheAlien) {
  gs.fxOn = 1;
  Layout({{{4, 9}, 2}});
  const auto before = grid.cells();
  ASSERT_EQ(At({4, 10}), CellSlot);
  gs.shotX = 360;
  gs.shotY = 440;
  hm.key(0.01, testing::Char('2'));
  Land({4, 10}, 3);
  EXPECT_EQ(grid.cells(), before);
  EXPECT_EQ(gs.gameOver, 1);
  EXPECT_EQ(gs.shotDone, 1);
  for (const auto& change : hm.host.soundLog()) EXPECT_NE(change.freqHz, 300);
}

TEST_F(GridRules, LandingFixesDrawsAndMarksSlots) {
  gs.fxOn = 1;
  Land({4, 9}, 3);
  EXPECT_EQ(At({4, 9}), 3);
  EXPECT_EQ(At({4, 10}), CellSlot) << "a later shot through the death row ends the game";
  EXPECT_EQ(gs.shotDone, 1);
  EXPECT_EQ(gs.curColour, 3);
  EXPECT_EQ(gs.shotX, 360);
  EXPECT_EQ(gs.shotY, 400);
  EXPECT_EQ(hm.machine.screen.pixel(360, 380), 3) << "the face's body at its cell";
  EXPECT_EQ(TonesHeard(), std::vector<int>{300});
}

TEST_F(GridRules, LandingSlotsAtTheEdges) {
  struct Case {
    Cell landed;
    std::vector<Cell> slots;
    std::vector<Cell> empty;
  };
  const Case cases[] = {
      {{1, 3}, {{2, 3}, {1, 4}}, {{0, 3}}},
      {{7, 3}, {{6, 3}, {8, 3}, {7, 4}}, {}},
      {{8, 2}, {{7, 2}, {8, 3}, {0, 3}}, {}},  // right of column 8 is column 0 of the next row
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "landed at " << c.landed.first << "," << c.landed.second);
    grid.clear();
    Land(c.landed, 2);
    for (const Cell& s : c.slots) EXPECT_EQ(At(s), CellSlot) << s.first << "," << s.second;
    for (const Cell& e : c.empty) EXPECT_EQ(At(e), CellEmpty) << e.first << "," << e.second;
    EXPECT_EQ(At({c.landed.first, c.landed.second - 1}), CellEmpty) << "no slot above an alien";
  }
}

TEST_F(GridRules, LandingNeverOverwritesANeighbour) {
  Layout({{{3, 1}, 4}, {{5, 1}, 5}});
  Land({4, 1}, 2);
  EXPECT_EQ(At({3, 1}), 4);
  EXPECT_EQ(At({5, 1}), 5);
  EXPECT_EQ(gs.score, 0);
}

// Each L in a 2 x 2 block of rows 1 and 2, columns 3 and 4: the two aliens
// already there and the landed one, at the L's corner or at one of its ends.
TEST_F(GridRules, AnLInEachTurnClearsIt) {
  struct Case {
    const char* name;
    std::vector<Cell> hanging;
    Cell landed;
  };
  const Case cases[] = {
      {"corner upper left, landed below it", {{3, 1}, {4, 1}}, {3, 2}},
      {"the same L, landed at its other end", {{3, 1}, {3, 2}}, {4, 1}},
      {"corner upper right", {{3, 1}, {4, 1}}, {4, 2}},
      {"corner lower right, landed at an end", {{4, 1}, {4, 2}}, {3, 2}},
      {"corner lower left: the landed alien is the corner", {{3, 1}, {4, 2}}, {3, 2}},
      {"corner upper right: the landed alien is the corner", {{3, 1}, {4, 2}}, {4, 1}},
      {"all four", {{3, 1}, {4, 1}, {4, 2}}, {3, 2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    grid.clear();
    gs.score = 0;
    std::vector<std::pair<Cell, float>> layout;
    for (const Cell& h : c.hanging) layout.push_back({h, 2});
    layout.push_back({{5, 1}, 3});  // another colour next to the block stays
    Layout(layout);
    Land(c.landed, 2);
    for (int col = 3; col <= 4; ++col)
      for (int row = 1; row <= 2; ++row) EXPECT_LT(At({col, row}), 2) << col << "," << row;
    EXPECT_EQ(At({5, 1}), 3);
    EXPECT_EQ(gs.score, 50.0f * static_cast<float>(c.hanging.size() + 1));
  }
}

TEST_F(GridRules, WithoutAnLOfTheFiredColourNothingClears) {
  struct Case {
    const char* name;
    std::vector<Cell> hanging;
    Cell landed;
    float hangingColour = 2;
  };
  const Case cases[] = {
      {"an L whose other two cells hold colour 3", {{3, 1}, {4, 1}}, {3, 2}, 3},
      {"an L whose other two cells hold colour 15", {{3, 1}, {4, 1}}, {3, 2}, 15},
      {"two side by side", {{3, 1}}, {4, 1}},
      {"two one above the other", {{3, 1}}, {3, 2}},
      {"a row, landed at its end", {{3, 1}, {4, 1}}, {5, 1}},
      {"a row, landed in its middle", {{3, 1}, {5, 1}}, {4, 1}},
      {"a column", {{3, 1}, {3, 2}}, {3, 3}},
      {"a diagonal", {{3, 1}, {4, 2}}, {5, 3}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    grid.clear();
    std::vector<std::pair<Cell, float>> layout;
    for (const Cell& h : c.hanging) layout.push_back({h, c.hangingColour});
    Layout(layout);
    Land(c.landed, 2);
    for (const Cell& h : c.hanging) EXPECT_EQ(At(h), c.hangingColour);
    EXPECT_EQ(At(c.landed), 2);
    EXPECT_EQ(gs.score, 0);
  }
}

class NineNeighbours : public GridRules, public ::testing::WithParamInterface<int> {};

TEST_P(NineNeighbours, AllNineGoInTheirOrderWithToneAndFlicker) {
  gs.fxOn = static_cast<float>(GetParam());
  std::vector<std::pair<Cell, float>> layout;
  for (int col = 3; col <= 5; ++col)
    for (int row = 1; row <= 3; ++row)
      if (col != 4 || row != 2) layout.push_back({{col, row}, 2});
  Layout(layout);
  const std::vector<Cell> order{{4, 2}, {3, 2}, {5, 2}, {4, 1}, {4, 3}, {3, 1}, {3, 3}, {5, 1}, {5, 3}};
  GridWatch watch(hm.host, order);
  Land({4, 2}, 2);
  EXPECT_EQ(watch.removed(), order);
  for (const Cell& c : order) EXPECT_EQ(watch.popUps(c), 150) << c.first << "," << c.second;
  EXPECT_EQ(gs.score, 450);
  watch.stop();
  for (int col = 1; col <= 8; ++col) EXPECT_EQ(At({col, 1}), CellSlot);
  for (int row = 2; row <= 4; ++row)
    for (int col = 2; col <= 6; ++col) EXPECT_EQ(At({col, row}), CellEmpty) << col << "," << row;

  std::vector<int> expected;
  if (GetParam() == 1) {
    expected.push_back(300);
    for (int i = 0; i < 9; ++i) expected.insert(expected.end(), {400, 50, 150});
  }
  EXPECT_EQ(TonesHeard(), expected);
}

INSTANTIATE_TEST_SUITE_P(FxOnAndOff, NineNeighbours, ::testing::Values(1, 0));

TEST_F(GridRules, TheBlockIsNeverWidened) {
  // (6,1) touches the removed (5,1) but lies outside the 3 x 3 block around (4,2).
  Layout({{{3, 1}, 2}, {{4, 1}, 2}, {{5, 1}, 2}, {{6, 1}, 2}});
  Land({3, 2}, 2);
  EXPECT_EQ(At({6, 1}), 2);
  EXPECT_EQ(At({5, 1}), 2) << "(5,1) is outside the block around (3,2) too";
  EXPECT_EQ(gs.score, 150);
}

TEST_F(GridRules, SideBySideAliensHoldEachOtherASingleOneFalls) {
  struct Case {
    const char* name;
    std::vector<Cell> loose;
    bool falls;
  };
  const Case cases[] = {
      {"two side by side hold", {{2, 3}, {3, 3}}, false},
      {"a single one falls", {{2, 3}}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    grid.clear();
    gs.score = 0;
    std::vector<std::pair<Cell, float>> layout{{{6, 1}, 2}, {{7, 1}, 2}};
    for (const Cell& l : c.loose) layout.push_back({l, 4});
    Layout(layout);
    Land({7, 2}, 2);
    for (const Cell& l : c.loose) EXPECT_EQ(At(l) == 4, !c.falls) << l.first << "," << l.second;
    EXPECT_EQ(gs.score, c.falls ? 150 + 75 : 150);
  }
}

TEST_F(GridRules, AHangingColumnLosesItsLowerPartTopFirst) {
  gs.fxOn = 1;
  // Column 2 hangs from the top row; its colour-2 alien in row 3 goes with
  // the L of (3,2) and the landed (3,3), and rows 4 and 5 lose their hold.
  Layout({{{2, 1}, 3}, {{2, 2}, 3}, {{2, 3}, 2}, {{2, 4}, 3}, {{2, 5}, 4}, {{3, 1}, 4}, {{3, 2}, 2}});
  GridWatch watch(hm.host);
  Land({3, 3}, 2);
  const std::vector<Cell> order{{3, 3}, {2, 3}, {3, 2}, {2, 4}, {2, 5}};
  EXPECT_EQ(watch.removed(), order);
  watch.stop();
  EXPECT_EQ(At({2, 1}), 3);
  EXPECT_EQ(At({2, 2}), 3);
  EXPECT_EQ(At({3, 1}), 4);
  EXPECT_EQ(gs.score, 3 * 50 + 2 * 75);
  EXPECT_EQ(gs.curColour, 2) << "the fired colour comes back after the falls";
  EXPECT_EQ(gs.shotX, 280);
  EXPECT_EQ(gs.shotY, 480);
  EXPECT_EQ(At({2, 3}), CellSlot) << "marked again below the alien left in row 2";
  EXPECT_EQ(At({2, 4}), CellEmpty);

  // Each fall's tone rises from 200r + 38 Hz to 2228 Hz, one step a pixel.
  const std::vector<int> tones = TonesHeard();
  std::vector<int> expected{300};
  for (int i = 0; i < 3; ++i) expected.insert(expected.end(), {400, 50, 150});
  for (int row : {4, 5})
    for (int top = 40 * row + 1; top <= 439; ++top) expected.push_back(5 * top + 33);
  EXPECT_EQ(tones, expected);
  // Every image of the falls was taken away again.
  for (int y = 121; y < 480; ++y)
    for (int x = 261; x < 300; ++x) ASSERT_EQ(hm.machine.screen.pixel(x, y), 0) << x << "," << y;
}

TEST_F(GridRules, AFallShowsItsSeventyFiveUntilItIsGone) {
  gs.fxOn = 1;
  // (2,5) has no hold once the L of (6,1), (7,1) and the landed (7,2) is
  // cleared. Its "75" stands at text row 14 (14.5 rounded to even), column 35.
  Layout({{{6, 1}, 2}, {{7, 1}, 2}, {{2, 5}, 4}});
  int looks = 0;
  std::string mismatch;
  GridWatch watch(hm.host);
  watch.onLook([&] {
    // Mid-fall, once the image has slid below the text.
    if (gs.curColour != 4 || gs.shotY - 40 <= 16 * 14) return;
    ++looks;
    if (mismatch.empty()) mismatch = testing::TextMismatch(M().screen, 14, 35, "75", 15);
  });
  Land({7, 2}, 2);
  watch.stop();
  EXPECT_GT(looks, 0);
  EXPECT_EQ(mismatch, "");
  EXPECT_EQ(testing::TextMismatch(M().screen, 14, 35, "  ", 15), "") << "erased after the fall";
  EXPECT_EQ(At({2, 5}), CellEmpty);
  EXPECT_EQ(gs.score, 150 + 75);
}

TEST_F(GridRules, AFallCleansUpItsSlotsAndKeepsThoseOfOthers) {
  // (5,3) falls: the slots below, left and right of it go; the slots of the
  // column that stays hanging are kept.
  Layout({{{2, 1}, 3}, {{2, 2}, 3}, {{5, 3}, 4}, {{6, 1}, 2}, {{7, 1}, 2}});
  ASSERT_EQ(At({5, 4}), CellSlot);
  Land({7, 2}, 2);
  EXPECT_EQ(At({5, 3}), CellEmpty);
  EXPECT_EQ(At({5, 4}), CellEmpty);
  EXPECT_EQ(At({4, 3}), CellEmpty);
  EXPECT_EQ(At({6, 3}), CellEmpty);
  EXPECT_EQ(At({2, 3}), CellSlot);
  EXPECT_EQ(At({1, 2}), CellSlot);
  EXPECT_EQ(At({3, 2}), CellSlot);
  EXPECT_EQ(At({8, 1}), CellSlot) << "the top row is refreshed up to column 8";
}

TEST_F(GridRules, MarkSlotsOnlyFillsEmptyCells) {
  grid.cell(4, 4) = 2;
  grid.cell(4, 5) = 3;
  MarkSlots();
  EXPECT_EQ(At({4, 5}), 3);
  EXPECT_EQ(At({3, 4}), CellSlot);
  EXPECT_EQ(At({5, 5}), CellSlot);
  EXPECT_EQ(At({4, 6}), CellSlot);
  EXPECT_EQ(At({4, 3}), CellEmpty);
  RefreshTopRow();
  EXPECT_EQ(At({0, 1}), CellEmpty);
  for (int col = 1; col <= 8; ++col) EXPECT_EQ(At({col, 1}), CellSlot);
}

}  // namespace
}  // namespace vortaki
