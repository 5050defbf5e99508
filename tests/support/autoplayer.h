// A player for whole-game tests. It watches the running game at step
// boundaries and plays it through key presses only, like a person at the
// keyboard: it never writes the game state or the grid. Between shots it
// flies every reachable aim on a copy of the grid (the same 32-bit float
// steps as the game's flight), plays the landing's rules forward, looks one
// shot ahead over the colours that may come next, turns the cannon with
// keypad 4 / 6, one press per observed aim move, and fires with space.
// Every key it presses is kept, so the game can be replayed from a script.
// VORTAKI_AUTOPLAY_TRACE in the environment prints every shot it decides.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "game/game_state.h"
#include "seam/key_event.h"
#include "tests/support/headless_machine.h"

namespace vortaki::testing {

// ---------------------------------------------------------------------------
// The grid's rules, replayed on a copy of the cells.

class CellsModel {
 public:
  explicit CellsModel(const std::array<float, kGridColumns * kGridRows>& cells) : cells_(cells) {}

  // Cell (col, row) at element col + 9 x row, as the game addresses it (a
  // column of 9 is column 0 of the next row). Addresses the rules never
  // reach read and write a spare cell.
  float& at(int col, int row) {
    const int index = col + kGridColumns * row;
    if (index < 0 || index >= static_cast<int>(cells_.size())) return spare_ = CellEmpty;
    return cells_[static_cast<std::size_t>(index)];
  }
  bool alien(int col, int row) { return at(col, row) > 1; }
  const std::array<float, kGridColumns * kGridRows>& cells() const { return cells_; }

  // Aliens in the playfield's columns 1..7, rows 1..9: what the stage-clear test counts.
  int fieldAliens() {
    int n = 0;
    for (int row = 1; row <= 9; ++row)
      for (int col = 1; col <= 7; ++col) n += alien(col, row) ? 1 : 0;
    return n;
  }

  // The landing of a `colour` alien in the slot (col, row) above the death
  // row, with its L test, clearing, falls and slot marking.
  void land(int col, int row, float colour) {
    at(col, row) = colour;
    markAround(col, row);
    const std::array<std::array<int, 6>, 4> blocks{{
        {col - 1, row, col, row - 1, col - 1, row - 1},
        {col + 1, row, col, row - 1, col + 1, row - 1},
        {col - 1, row, col, row + 1, col - 1, row + 1},
        {col + 1, row, col, row + 1, col + 1, row + 1},
    }};
    for (const auto& b : blocks) {
      const int same = (at(b[0], b[1]) == colour) + (at(b[2], b[3]) == colour) + (at(b[4], b[5]) == colour);
      if (same >= 2) {
        clear(col, row, colour);
        return;
      }
    }
  }

 private:
  void markAround(int col, int row) {
    if (at(col, row + 1) == CellEmpty) at(col, row + 1) = CellSlot;
    if (at(col - 1, row) == CellEmpty && col > 1) at(col - 1, row) = CellSlot;
    if (at(col + 1, row) == CellEmpty) at(col + 1, row) = CellSlot;
  }
  void cleanUpAround(int col, int row) {
    if (at(col, row + 1) == CellSlot) at(col, row + 1) = CellEmpty;
    if (at(col - 1, row) == CellSlot) at(col - 1, row) = CellEmpty;
    if (at(col + 1, row) == CellSlot) at(col + 1, row) = CellEmpty;
  }
  void refreshTopRow() {
    for (int col = 1; col <= 8; ++col)
      if (!alien(col, 1)) at(col, 1) = CellSlot;
  }
  void markSlots() {
    for (int row = 1; row <= 9; ++row)
      for (int col = 1; col <= 7; ++col)
        if (alien(col, row)) markAround(col, row);
  }
  void clear(int c, int r, float colour) {
    const std::array<std::array<int, 2>, 9> order{{
        {c, r}, {c - 1, r}, {c + 1, r}, {c, r - 1}, {c, r + 1},
        {c - 1, r - 1}, {c - 1, r + 1}, {c + 1, r - 1}, {c + 1, r + 1},
    }};
    for (const auto& [col, row] : order) {
      if (at(col, row) != colour) continue;
      at(col, row) = CellEmpty;
      cleanUpAround(col, row);
      refreshTopRow();
      markSlots();
    }
    for (int row = 2; row <= 9; ++row)
      for (int col = 1; col <= 7; ++col)
        if (alien(col, row) && !alien(col, row - 1) && !alien(col - 1, row) && !alien(col + 1, row)) {
          at(col, row) = CellEmpty;
          cleanUpAround(col, row);
        }
    refreshTopRow();
    markSlots();
  }

  std::array<float, kGridColumns * kGridRows> cells_;
  float spare_ = CellEmpty;
};

// ---------------------------------------------------------------------------
// The flight of a shot, step for step as the game flies it.

enum class FlightEnd { Lands, Dies, OffTop };

struct Flight {
  FlightEnd end = FlightEnd::OffTop;
  int col = 0, row = 0;
};

inline float Stored(double v) { return static_cast<float>(v); }

inline Flight FlyShot(CellsModel& cells, float aimX, float aimY, float speedDiv) {
  float dir = 1, x = aimX, y = aimY;
  // Every step rises, so the flight ends; the bound only guards a bad SPEED.
  for (int pass = 0; pass < 1'000'000 && speedDiv != 0; ++pass) {
    // The alien's image may not start above the screen (rounded, halves to even).
    if (std::nearbyint(static_cast<double>(Stored(static_cast<double>(y) - 40))) < 0) break;
    double col = std::floor((x - 180.0) / 40);
    double row = std::floor((y - 20.0) / 40);
    if (col <= 0) col = 1;
    if (row >= 10) row = 10;
    if (cells.at(static_cast<int>(col), static_cast<int>(row)) == CellSlot)
      return {row >= 10 ? FlightEnd::Dies : FlightEnd::Lands, static_cast<int>(col), static_cast<int>(row)};
    x = Stored(x - ((360.0 - aimX) * dir) / speedDiv);
    y = Stored((aimY - 480.0) / speedDiv + y);
    if (x < 240) dir = -dir;
    if (x > 480) dir = -dir;
  }
  return {};
}

// ---------------------------------------------------------------------------
// Choosing the shot.

struct AimPoint {
  float x, y;
};

// The points the aim can reach from the apex with the current step.
inline std::vector<AimPoint> ReachableAims(float aimStep) {
  const int step = std::max(1, static_cast<int>(std::fabs(aimStep)));
  std::vector<AimPoint> aims;
  for (int k = -29 / step; k <= 29 / step; ++k)
    aims.push_back({static_cast<float>(360 + k * step), static_cast<float>(440 + std::abs(k * step))});
  return aims;
}

inline constexpr double kPassed = 1e6;
// How much the best next shot counts beside the shot itself.
inline constexpr double kNextWeight = 0.7;

// How good a playfield is to go on from: few aliens, low stacks far from the
// death row, same colours touching (the makings of the next L).
inline double Judge(CellsModel& cells) {
  const int left = cells.fieldAliens();
  if (left < 3) return kPassed;
  double value = -1000.0 * left;
  for (int row = 1; row <= 9; ++row) {
    for (int col = 1; col <= 8; ++col) {
      const float here = cells.at(col, row);
      if (here <= 1) continue;
      value -= 6.0 * row * row;
      if (row >= 8) value -= 3000;
      if (cells.at(col + 1, row) == here && col < 8) value += 25;
      if (cells.at(col, row + 1) == here) value += 25;
    }
  }
  for (int col = 1; col <= 8; ++col)
    if (cells.at(col, 10) == CellSlot) value -= 1500;  // a death slot narrows every later aim
  return value;
}

inline constexpr double kDeath = -1e12;
inline constexpr double kOffTop = kDeath / 2;

// The value of firing `colour` at `aim`; with `lookAhead`, the expected value
// of the best next shot over the colours the next draw may bring.
inline double ShotValue(const CellsModel& start, const AimPoint& aim, float colour, float speedDiv,
                        int colourCount, const std::vector<AimPoint>& aims, bool lookAhead) {
  CellsModel cells = start;
  const Flight f = FlyShot(cells, aim.x, aim.y, speedDiv);
  if (f.end == FlightEnd::Dies) return kDeath;
  // Off the top the grid stays and so does the colour: the same choice would
  // come again, so it is taken only when every other shot dies.
  if (f.end == FlightEnd::OffTop) return kOffTop;
  cells.land(f.col, f.row, colour);
  const double now = Judge(cells);
  if (!lookAhead) return now;
  if (now >= kPassed) return now + kNextWeight * kPassed;
  double sum = 0;
  for (int next = 2; next <= colourCount + 1; ++next) {
    double best = kDeath;
    for (const AimPoint& a : aims)
      best = std::max(best, ShotValue(cells, a, static_cast<float>(next), speedDiv, colourCount, aims, false));
    sum += best;
  }
  return now + kNextWeight * sum / std::max(1, colourCount);
}

// ---------------------------------------------------------------------------
// Key presses as the replay tool names and delivers them.

struct NamedKey {
  const char* name;
  KeyEvent key;
};
inline NamedKey KeyKp4() { return {"kp4", KeyEvent{0x4B, false, 0, false}}; }
inline NamedKey KeyKp6() { return {"kp6", KeyEvent{0x4D, false, 0, false}}; }
inline NamedKey KeySpace() { return {"space", KeyEvent{0x39, false, ' ', false}}; }
inline NamedKey KeyDigit(char digit) {
  constexpr std::uint8_t kDigitScan[10] = {0x0B, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A};
  static const char* const kNames[10] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
  const int d = digit - '0';
  return {kNames[d], KeyEvent{kDigitScan[d], false, digit, false}};
}

struct PressedKey {
  Nanos at;
  std::string name;     // as the key script names it; empty for a comment
  std::string comment;
};

// TIME in exact decimal seconds, so a replay delivers each press at the same nanosecond.
inline std::string ScriptTime(Nanos at) {
  std::string fraction = std::to_string(at % kNanosPerSecond);
  fraction.insert(0, 9 - fraction.size(), '0');
  return std::to_string(at / kNanosPerSecond) + "." + fraction;
}

// ---------------------------------------------------------------------------
// The player.

class AutoPlayer {
 public:
  // The watch's period: short enough to answer an aim move at once, long
  // enough that a long wait is crossed in few hops.
  static constexpr Nanos kWatchPeriod = 1'000'000;
  // Presses land a little after the moment they are decided, never inside
  // the boundary that decided them, so a replay delivers them alike.
  static constexpr Nanos kKeyLead = 1'000'000;
  static constexpr Nanos kAimPatience = 50'000'000;

  explicit AutoPlayer(HeadlessMachine& m) : m_(m) {}
  AutoPlayer(const AutoPlayer&) = delete;
  AutoPlayer& operator=(const AutoPlayer&) = delete;

  // Runs at every watch before the player looks, for the test's own checks and keys.
  void onWatch(std::function<void()> watch) { watch_ = std::move(watch); }

  // Plays from program start until the program ends or `until` emulated
  // seconds; true when it ended through the farewell page.
  bool run(double until) {
    schedule(0);
    return m_.run(until);
  }

  void press(const NamedKey& k) {
    const Nanos at = m_.host.now() + kKeyLead;
    m_.host.scheduleKey(at, k.key);
    pressed_.push_back({at, k.name, ""});
  }

  // A comment line for the script, at the present moment among the presses.
  void note(const std::string& text) { pressed_.push_back({m_.host.now(), "", text}); }

  double now() const { return static_cast<double>(m_.host.now()) / 1e9; }
  int shotsFired() const { return shots_; }
  // Shots that did not end as the player's model of the flight and the grid
  // rules foretold: each one a fault in the game or in the model.
  const std::vector<std::string>& misforecasts() const { return misforecasts_; }
  bool sawGameOver() const { return sawGameOver_; }

  bool writeScript(const std::string& path) const {
    std::ofstream out(path);
    out << "# A whole game won from the menu to the victory, then quit.\n";
    for (const PressedKey& p : pressed_) {
      if (p.name.empty())
        out << "# " << p.comment << '\n';
      else
        out << ScriptTime(p.at) << ' ' << p.name << '\n';
    }
    return static_cast<bool>(out);
  }

 private:
  enum class Phase { WaitStage, Aim, Fly, Settle };

  void schedule(Nanos at) {
    m_.host.scheduleSnapshot(at, [this] { watch(); }, false);
  }
  void watch() {
    if (watch_) watch_();
    look();
    if (!m_.host.ended()) schedule(m_.host.now() + kWatchPeriod);
  }

  // A stage is in play and the play loop runs: no shot, no pass, no game over.
  static bool inPlay() {
    return gs.gameOver == 0 && gs.level == gs.builtLevel && gs.level >= 1 && gs.level <= 6;
  }
  std::uint32_t randomState() const { return m_.machine.random.state(); }

  void look() {
    if (gs.gameOver == 1) sawGameOver_ = true;
    if (gs.builtLevel != seenBuilt_) {
      seenBuilt_ = gs.builtLevel;
      stageStartAtBuild_ = gs.stageStart;
      phase_ = Phase::WaitStage;
    }
    switch (phase_) {
      case Phase::WaitStage:
        // The stage clock starts after the layout and the aim reset.
        if (inPlay() && gs.stageStart != stageStartAtBuild_) plan();
        break;
      case Phase::Aim:
        aim();
        break;
      case Phase::Fly:
        // The colour draw after the shot, or the restart of the stage clock
        // after a shot off the top, tells that the play loop runs again.
        if (randomState() != randomAtFire_ || gs.stageStart != stageStartAtFire_ || gs.gameOver == 1)
          phase_ = Phase::Settle;
        break;
      case Phase::Settle:
        checkForecast();
        if (inPlay())
          plan();
        else
          phase_ = Phase::WaitStage;
        break;
    }
  }

  void plan() {
    const std::vector<AimPoint> aims = ReachableAims(gs.aimStep);
    const CellsModel cells(grid.cells());
    const int colourCount = static_cast<int>(gs.colourCount);
    double best = -std::numeric_limits<double>::infinity();
    for (const AimPoint& a : aims) {
      // A press costs a little time: of equal shots, the nearer wins.
      const double presses = std::fabs(a.x - gs.aimX) / std::max(1.0f, std::fabs(gs.aimStep));
      const double value = ShotValue(cells, a, gs.curColour, gs.speedDiv, colourCount, aims, true) - presses;
      if (value > best) {
        best = value;
        targetX_ = a.x;
      }
    }
    if (std::getenv("VORTAKI_AUTOPLAY_TRACE") != nullptr) trace(best);
    phase_ = Phase::Aim;
    pressAt_ = -1;
    aim();
  }

  void aim() {
    const Nanos now = m_.host.now();
    if (gs.aimX == targetX_) {
      randomAtFire_ = randomState();
      stageStartAtFire_ = gs.stageStart;
      expected_ = CellsModel(grid.cells());
      expectedFlight_ = FlyShot(expected_, gs.aimX, gs.aimY, gs.speedDiv);
      if (expectedFlight_.end == FlightEnd::Lands) expected_.land(expectedFlight_.col, expectedFlight_.row, gs.curColour);
      press(KeySpace());
      ++shots_;
      phase_ = Phase::Fly;
      return;
    }
    // One press per observed move: presses before the handler runs count as one.
    if (pressAt_ >= 0 && gs.aimX == aimAtPress_ && now - pressAt_ < kAimPatience) return;
    aimAtPress_ = gs.aimX;
    pressAt_ = now;
    press(targetX_ < gs.aimX ? KeyKp4() : KeyKp6());
  }

  // The shot just ended as the player foresaw it: the same cell, the same
  // grid after its clearing and falls (a passed stage has wiped the grid).
  void checkForecast() {
    if (!inPlay() || gs.gameOver == 1) return;
    const bool offTop = gs.stageStart != stageStartAtFire_;
    std::string what;
    if (offTop != (expectedFlight_.end == FlightEnd::OffTop))
      what = offTop ? "flew off the top" : "did not fly off the top";
    else if (!offTop && (static_cast<int>(gs.hitCol) != expectedFlight_.col || static_cast<int>(gs.hitRow) != expectedFlight_.row))
      what = "landed elsewhere";
    else if (!offTop && CellsModel(grid.cells()).cells() != expected_.cells())
      what = "left another grid";
    if (!what.empty())
      misforecasts_.push_back("shot " + std::to_string(shots_) + " at " + std::to_string(now()) + " s " + what);
  }

  // One line a shot and the grid it is fired into, on stderr: what a failing
  // whole game needs to be understood.
  void trace(double value) const {
    CellsModel cells(grid.cells());
    const Flight f = FlyShot(cells, targetX_, 440 + std::fabs(targetX_ - 360), gs.speedDiv);
    std::fprintf(stderr, "%.3f s  stage %g  colour %g  aim %g -> %g  lands (%d, %d)%s  value %g\n", now(), gs.level,
                 gs.curColour, gs.aimX, targetX_, f.col, f.row, f.end == FlightEnd::Lands ? "" : " (dies or off top)",
                 value);
    for (int row = 1; row <= 10; ++row) {
      for (int col = 0; col <= 8; ++col) std::fprintf(stderr, "%3g", cells.at(col, row));
      std::fprintf(stderr, "\n");
    }
  }

  HeadlessMachine& m_;
  std::function<void()> watch_;
  std::vector<PressedKey> pressed_;
  Phase phase_ = Phase::WaitStage;
  float seenBuilt_ = 0;
  float stageStartAtBuild_ = 0;
  float stageStartAtFire_ = 0;
  std::uint32_t randomAtFire_ = 0;
  float targetX_ = 360;
  float aimAtPress_ = 0;
  Nanos pressAt_ = -1;
  CellsModel expected_{{}};
  Flight expectedFlight_;
  std::vector<std::string> misforecasts_;
  int shots_ = 0;
  bool sawGameOver_ = false;
};

}  // namespace vortaki::testing
