// The soak: a monkey at the keyboard for hours of emulated time. Sessions
// start at random clocks, a third of them shortly before midnight so the
// clock wraps during play; the monkey types storms of every key name a key
// script knows, holds keys down (a press at the typematic rate), taps the
// modifiers, plays a little and leaves the game alone for a while. Every few
// emulated milliseconds, and so after every shot, the state is checked
// against the game's invariants.
//   VORTAKI_SOAK_HOURS  emulated hours (default 3; 1.5 under the sanitizers)
//   VORTAKI_SOAK_SEED   the first session's seed (default 1)
// bench/soak runs it for longer, several at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "game/game_state.h"
#include "tests/support/headless_machine.h"
#include "host/recording/key_script.h"

namespace vortaki::testing {
namespace {

// Every key name of a key script.
std::vector<std::string> AllKeyNames() {
  std::vector<std::string> names;
  for (const char c : std::string("1234567890-=qwertyuiop[]asdfghjkl;'`\\zxcvbnm,./!@#$%^&*()_+QWERTYUIOP{}ASDFGHJKL:\"~|ZXCVBNM<>?"))
    names.emplace_back(1, c);
  for (const char* n : {"space", "enter", "esc", "tab", "backspace", "left", "right", "up", "down", "home", "end", "pgup",
                        "pgdn", "ins", "del", "shift", "ctrl", "alt", "numlock"})
    names.emplace_back(n);
  for (int i = 0; i <= 9; ++i) names.push_back("kp" + std::to_string(i));
  for (int i = 1; i <= 12; ++i) names.push_back("f" + std::to_string(i));
  return names;
}

// One session's key script: storms, held keys, modifiers, some play, pauses.
std::string MonkeyScript(std::mt19937& random, double seconds) {
  static const std::vector<std::string> all = AllKeyNames();
  static const std::vector<std::string> play = {"1", "space", "kp4", "kp6", "y", "n", "space", "kp4", "kp6", "enter"};
  static const std::vector<std::string> held = {"kp4", "kp6", "space", "1", "3", "left", "numlock", "shift", "a"};
  static const std::vector<std::string> modifiers = {"shift", "ctrl", "alt", "numlock", "A", "Z"};
  const auto pick = [&random](const std::vector<std::string>& from) {
    return from[std::uniform_int_distribution<std::size_t>(0, from.size() - 1)(random)];
  };
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::ostringstream script;
  double t = 0.5 + 3 * unit(random);
  const auto press = [&](const std::string& name) {
    char line[64];
    std::snprintf(line, sizeof line, "%.6f %s\n", t, name.c_str());
    script << line;
  };
  while (t < seconds) {
    const double kind = unit(random), length = 0.5 + 4 * unit(random);
    const double end = t + length;
    if (kind < 0.25) {  // a storm of any keys, 40 a second
      for (; t < end; t += 0.025 * unit(random) * 2) press(pick(all));
    } else if (kind < 0.4) {  // one key held down
      const std::string name = pick(held);
      for (; t < end; t += 1.0 / 30) press(name);
    } else if (kind < 0.5) {  // the modifiers
      for (; t < end; t += 0.2 * unit(random)) press(pick(modifiers));
    } else if (kind < 0.85) {  // playing, a few keys a second
      for (; t < end; t += 0.5 * unit(random)) press(pick(play));
    } else {  // leaving the game alone: the stage clock runs down
      t += 5 + 40 * unit(random);
    }
    t += 0.01;
  }
  return script.str();
}

// A session lasts ten minutes or more, so one that starts in the last ten
// minutes before midnight plays across it.
TimeOfDay RandomClock(std::mt19937& random, bool beforeMidnight) {
  std::uniform_int_distribution<int> second(0, 86399), hundredths(0, 99);
  const int s = beforeMidnight ? 86400 - 1 - static_cast<int>(random() % 600) : second(random);
  return TimeOfDay{s / 3600, s / 60 % 60, s % 60, hundredths(random)};
}

// What the checks found, and what they saw on the way.
struct SoakFindings {
  std::vector<std::string> broken;
  long checks = 0;
  long shots = 0;
  double emulatedSeconds = 0;
  int sessions = 0, sessionsOverMidnight = 0;
  float highestScore = 0, highestTimeLeft = 0;
  long offPathChecks = 0;  // checks that found the aim off its path (nested aim moves)
  long departures = 0;     // times the aim was found to have left its path
  float aimLow = 440, aimHigh = 440, aimLeft = 360, aimRight = 360;
  int highestLevel = 0;
};

class Monkey {
 public:
  static constexpr Nanos kCheckPeriod = 10'000'000;  // 10 ms: a shot takes longer

  // A keypad 4 and a keypad 6 closer than this may nest one aim move in the
  // other: generous, as presses wait in the trap queue while the error
  // handler beeps.
  static constexpr Nanos kNestWindow = 1'000'000'000;

  Monkey(HeadlessMachine& m, SoakFindings& findings, std::string session, const std::vector<TimedKey>& keys)
      : m_(m), findings_(findings), session_(std::move(session)) {
    Nanos last4 = -kNestWindow, last6 = -kNestWindow;
    for (const TimedKey& k : keys) {
      if (k.key.extended) continue;
      if (k.key.scanCode == scan::kKeypad4) last4 = k.at;
      else if (k.key.scanCode == scan::kKeypad6) last6 = k.at;
      else continue;
      if (std::max(last4, last6) - std::min(last4, last6) < kNestWindow) nestable_.push_back(k.at);
    }
  }

  void start() { schedule(0); }

 private:
  void schedule(Nanos at) {
    m_.host.scheduleSnapshot(at, [this] { check(); }, false);
  }

  void fail(const std::string& what) {
    if (findings_.broken.size() < 20)
      findings_.broken.push_back(session_ + " at " + std::to_string(static_cast<double>(m_.host.now()) / 1e9) + " s: " + what);
  }

  void check() {
    ++findings_.checks;
    const Nanos now = m_.host.now();
    if (now <= lastCheck_ && findings_.checks > 1 && lastCheck_ > 0) fail("the emulated clock stood still");
    lastCheck_ = now;
    checkState();
    if (shotDoneBefore_ == 0 && gs.shotDone == 1) ++findings_.shots;
    shotDoneBefore_ = gs.shotDone;
    if (!m_.host.ended()) schedule(now + kCheckPeriod);
  }

  void checkState() {
    const float fields[] = {gs.aimX,  gs.aimY,    gs.aimStep,    gs.shotDir,   gs.speedDiv,  gs.shotX,    gs.shotY,
                            gs.curColour, gs.colourCount, gs.hitCol, gs.hitRow, gs.shotDone, gs.gameOver, gs.score,
                            gs.level, gs.introShown, gs.fxOn, gs.musicOn, gs.timeLeft, gs.continueFlag, gs.pulse,
                            gs.builtLevel, gs.stageStart};
    for (std::size_t i = 0; i < std::size(fields); ++i)
      if (!std::isfinite(fields[i])) fail("state field " + std::to_string(i) + " is " + std::to_string(fields[i]));

    const auto& cells = grid.cells();
    for (int row = 0; row < kGridRows; ++row) {
      for (int col = 0; col < kGridColumns; ++col) {
        const float v = cells[static_cast<std::size_t>(col + kGridColumns * row)];
        const char* broken = nullptr;
        if (v != std::floor(v) || v < 0 || v > 15)
          broken = "no cell value";
        else if ((row == 0 || row == 11) && v != CellEmpty)
          broken = "in a row that stays empty";
        else if (col == 0 && v > CellSlot)
          broken = "an alien in column 0";
        else if (v > CellSlot && (row < 1 || row > 9))
          broken = "an alien outside rows 1..9";
        if (broken != nullptr)
          fail("cell (" + std::to_string(col) + ", " + std::to_string(row) + ") holds " + std::to_string(v) + ": " + broken);
      }
    }

    if (gs.score < 0 || std::fmod(gs.score, 5.0f) != 0) fail("score " + std::to_string(gs.score));
    if (gs.speedDiv == 0) return;  // before start-up every field is 0
    if (gs.level < 1 || gs.level > 7) fail("level " + std::to_string(gs.level));
    // The stage clock counts on across midnight: never more than a stage's 150 seconds.
    if (gs.timeLeft > 150) fail("time left " + std::to_string(gs.timeLeft));
    findings_.highestScore = std::max(findings_.highestScore, gs.score);
    findings_.highestTimeLeft = std::max(findings_.highestTimeLeft, gs.timeLeft);
    findings_.highestLevel = std::max(findings_.highestLevel, static_cast<int>(gs.level));
    // Inside an aim handler the point has moved in x but not yet in y.
    if (!m_.machine.keyboard.handlerRunning()) checkAim();
  }

  // One aim move takes the point s = |aimStep| along x and s along y, down
  // the path away from the apex and up it toward the apex. But the other
  // keypad key's handler may run at any dispatch point inside a move, and
  // then reads and writes the half-moved point: keypad 4 and 6 pressed
  // within one move can lift the point off the path (from the apex to
  // (360, 434), say). That is the game's own behaviour. What every move
  // keeps, nested or not, is the grid of points it can reach from the apex:
  // x - 360 and y - 440 multiples of s, their sum a multiple of 2s (the
  // arm's ends put it back 3 along each). The options may turn step 1 into
  // 3 while the point stands where step 1 left it, off step 3's grid; step-3
  // moves from there keep it on step 1's grid until the point is reset.
  // Off-path points are counted, and how far they go.
  void checkAim() {
    const float s = std::fabs(gs.aimStep), dx = gs.aimX - 360, dy = gs.aimY - 440;
    const auto onGrid = [dx, dy](float step) {
      return std::fmod(dx, step) == 0 && std::fmod(dy, step) == 0 && std::fmod(dx + dy, 2 * step) == 0;
    };
    if (s != 1 && s != 3) fail("aim step " + std::to_string(gs.aimStep));
    if (s == 1) littleStepGrid_ = true;
    else if (onGrid(3)) littleStepGrid_ = false;
    if (!onGrid(littleStepGrid_ ? 1 : s))
      fail("aim (" + std::to_string(gs.aimX) + ", " + std::to_string(gs.aimY) + ") with step " +
           std::to_string(gs.aimStep) + " no move can reach");
    const Nanos now = m_.host.now();
    if (dy == std::fabs(dx) && gs.aimX >= 330 && gs.aimX <= 390) {
      lastOnPath_ = now;
      return;
    }
    // Leaving the path takes a nested move, so a close pair of presses
    // since the point was last seen on it.
    if (lastOnPath_ >= 0) {
      const auto pair = std::lower_bound(nestable_.begin(), nestable_.end(), lastOnPath_ - 2 * kNestWindow);
      if (pair == nestable_.end() || *pair > now)
        fail("aim (" + std::to_string(gs.aimX) + ", " + std::to_string(gs.aimY) +
             ") off its path with no keypad 4 and 6 pressed together");
      lastOnPath_ = -1;
      ++findings_.departures;
    }
    ++findings_.offPathChecks;
    findings_.aimLow = std::min(findings_.aimLow, gs.aimY);
    findings_.aimHigh = std::max(findings_.aimHigh, gs.aimY);
    findings_.aimLeft = std::min(findings_.aimLeft, gs.aimX);
    findings_.aimRight = std::max(findings_.aimRight, gs.aimX);
  }

  HeadlessMachine& m_;
  SoakFindings& findings_;
  std::string session_;
  Nanos lastCheck_ = -1;
  float shotDoneBefore_ = 0;
  std::vector<Nanos> nestable_;  // the later press of each close keypad 4 and 6 pair
  Nanos lastOnPath_ = -1;       // the last check that found the aim on its path; -1 once off it
  bool littleStepGrid_ = false;  // the point was last moved, or left, with step 1
};

double EnvNumber(const char* name, double fallback) {
  const char* text = std::getenv(name);
  return text != nullptr && *text != '\0' ? std::atof(text) : fallback;
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr double kDefaultHours = 1.5;
#else
constexpr double kDefaultHours = 3;
#endif

TEST(Soak, AMonkeyAtTheKeyboardForHoursBreaksNoInvariant) {
  const double hours = EnvNumber("VORTAKI_SOAK_HOURS", kDefaultHours);
  auto seed = static_cast<unsigned>(EnvNumber("VORTAKI_SOAK_SEED", 1));
  SoakFindings findings;
  while (findings.emulatedSeconds < hours * 3600 && findings.broken.empty()) {
    std::mt19937 random(seed);
    const double length = std::min(600 + 3000 * std::uniform_real_distribution<double>(0, 1)(random),
                                   hours * 3600 - findings.emulatedSeconds + 1);
    const TimeOfDay clock = RandomClock(random, seed % 3 == 0);  // a third of them; a seed alone replays its session
    std::istringstream script(MonkeyScript(random, length));
    const std::string session = "seed " + std::to_string(seed);

    HeadlessMachine m(clock);
    const std::vector<TimedKey> keys = replay::parseKeyScript(script, session);
    for (const TimedKey& k : keys) m.host.scheduleKey(k.at, k.key);
    Monkey monkey(m, findings, session, keys);
    monkey.start();
    m.run(length);

    const double ran = static_cast<double>(m.host.now()) / 1e9;
    findings.emulatedSeconds += ran;
    ++findings.sessions;
    const int startSecond = clock.hour * 3600 + clock.minute * 60 + clock.second;
    if (startSecond + ran >= 86400) ++findings.sessionsOverMidnight;
    ++seed;
  }
  std::printf("soak: %.2f emulated hours in %d sessions (%d over midnight), %ld checks, %ld shots; "
              "highest score %.0f, level %d, time left %.0f; aim left its path %ld times, off it at %ld checks, "
              "x %.0f..%.0f, y %.0f..%.0f\n",
              findings.emulatedSeconds / 3600, findings.sessions, findings.sessionsOverMidnight, findings.checks,
              findings.shots, static_cast<double>(findings.highestScore), findings.highestLevel,
              static_cast<double>(findings.highestTimeLeft), findings.departures, findings.offPathChecks, static_cast<double>(findings.aimLeft),
              static_cast<double>(findings.aimRight), static_cast<double>(findings.aimLow),
              static_cast<double>(findings.aimHigh));
  for (const std::string& b : findings.broken) ADD_FAILURE() << b;
  EXPECT_GT(findings.shots, 0);
  EXPECT_GT(findings.sessionsOverMidnight, 0);
}

}  // namespace
}  // namespace vortaki::testing
