// Fixtures of the flow, shot and stage tests: a drawn play screen on the
// headless machine for calling the game's routines one by one, and a
// scenario driver that watches a whole run and reacts to its state.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "game/game_state.h"
#include "game/image_stores.h"
#include "game/steps.h"
#include "screens/play_screen.h"
#include "services/game_error.h"
#include "tests/support/error_code.h"
#include "tests/support/headless_machine.h"

namespace vortaki::testing {

// The start-up options and a play screen with the aim at the apex; the grid
// is left empty for each test to fill.
class PlayFixture : public ::testing::Test {
 protected:
  PlayFixture() {
    SetStartUpDefaults();
    SetMode(ScreenMode::Graphics640x480);
    for (int n = 1; n <= 15; ++n) gs.alienSprites[static_cast<std::size_t>(n)] = CreateImageStore(kAlienStoreBytes);
    BuildAlienSprites();
    DrawPlayScreen();
    grid.clear();
    gs.curColour = 2;
  }

  float& cell(int col, int row) { return grid.cell(col, row); }
  int pixel(int x, int y) const { return m.machine.screen.pixel(x, y); }
  std::vector<std::uint8_t> picture() {
    const std::uint8_t* p = m.machine.screen.pixelData();
    return {p, p + kScreenWidth * kScreenHeight};
  }
  // Aliens (values above 1) in columns 1..7, rows 1..9.
  int aliensInField() {
    int n = 0;
    for (int row = 1; row <= 9; ++row)
      for (int col = 1; col <= 7; ++col) n += cell(col, row) > 1 ? 1 : 0;
    return n;
  }
  // The code of the GameError that `f` raises, or 0.
  template <typename F>
  static int errorCodeOf(F&& f) { return ErrorCodeOf(f); }

  HeadlessMachine m;
};

// Drives a whole run. At every step boundary the first waiting stage's
// condition is tested; when it holds, its action runs and the next stage
// waits. Actions may schedule keys (`press`) relative to the moment they run.
class Scenario {
 public:
  explicit Scenario(HeadlessMachine& m) : m_(m) {}
  Scenario(const Scenario&) = delete;
  Scenario& operator=(const Scenario&) = delete;

  Scenario& when(std::function<bool()> condition, std::function<void()> action) {
    stages_.push_back({std::move(condition), std::move(action)});
    return *this;
  }

  // Runs the program until it ends or `until` emulated seconds; true when it
  // ended through the farewell page.
  bool run(double until) {
    schedule(0);
    return m_.run(until);
  }

  // Every stage's action has run.
  bool completed() const { return next_ == stages_.size(); }
  std::size_t stagesDone() const { return next_; }

  void press(double afterSeconds, const KeyEvent& key) {
    m_.host.scheduleKey(m_.host.now() + seconds(afterSeconds), key);
  }
  double now() const { return static_cast<double>(m_.host.now()) / 1e9; }

 private:
  struct Stage {
    std::function<bool()> condition;
    std::function<void()> action;
  };

  void schedule(Nanos at) {
    m_.host.scheduleSnapshot(at, [this] { tick(); });
  }
  // Watching goes on also when an action throws into the game (an injected
  // error). Every step boundary is watched; inside a long wait, where the
  // clock moves only to the next watch, the watches thin out.
  struct Rearm {
    Scenario& s;
    ~Rearm() {
      if (s.next_ >= s.stages_.size()) return;
      const Nanos now = s.m_.host.now();
      s.gap_ = now - s.lastTick_ == s.gap_ ? std::min<Nanos>(s.gap_ * 2, 1'000'000) : 1'000;
      s.lastTick_ = now;
      s.schedule(now + s.gap_);
    }
  };
  void tick() {
    const Rearm rearm{*this};
    while (next_ < stages_.size() && stages_[next_].condition()) stages_[next_++].action();
  }

  HeadlessMachine& m_;
  std::vector<Stage> stages_;
  std::size_t next_ = 0;
  Nanos gap_ = 1'000;  // less than one dispatch point
  Nanos lastTick_ = 0;
};

// Conditions on the game state that the scenarios wait for.
// StartUp has applied its defaults (level is its last).
inline bool StartedUp() { return gs.speedDiv == 15 && gs.aimStep == 3 && gs.level == 1; }
// The first title has begun its slide: the traps are off and the menu follows.
inline bool TitleShown() { return gs.introShown == 1; }
// A stage's clock runs and its first cycle is done.
inline bool PlayingStage(float level) { return gs.builtLevel == level && gs.stageStart != 0 && gs.timeLeft == 150; }

}  // namespace vortaki::testing
