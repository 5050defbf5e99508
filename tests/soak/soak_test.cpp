// The soak: a monkey at the keyboard for hours of emulated time. Sessions
// start at random clocks, a third of them shortly before midnight so the
// clock wraps during play; the monkey types storms of every key name a key
// script knows, holds keys down (a press at the typematic rate), taps the
// modifiers, plays a little and leaves the game alone for a while. Every few
// emulated milliseconds, and so after every shot, the state is checked
// against the game's invariants.
//   VORTAKI_SOAK_HOURS  emulated hours (default 3; a half under the sanitizers)
//   VORTAKI_SOAK_SEED   the first session's seed (default 1)
// bench/soak runs it for longer, several at once.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "game/game_state.h"
#include "tests/support/headless_machine.h"
#include "tools/replay/key_script.h"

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

TimeOfDay RandomClock(std::mt19937& random) {
  std::uniform_int_distribution<int> second(0, 86399), hundredths(0, 99);
  // A third of the sessions start in the last ten minutes before midnight.
  const int s = random() % 3 == 0 ? 86400 - 1 - static_cast<int>(random() % 600) : second(random);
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
  int highestLevel = 0;
};

class Monkey {
 public:
  static constexpr Nanos kCheckPeriod = 10'000'000;  // 10 ms: a shot takes longer

  Monkey(HeadlessMachine& m, SoakFindings& findings, std::string session)
      : m_(m), findings_(findings), session_(std::move(session)) {}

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
    // Inside an aim handler the point has moved in x but not yet in y.
    if (m_.machine.keyboard.handlerRunning()) return;
    if (gs.aimX < 330 || gs.aimX > 390 || gs.aimY != 440 + std::fabs(gs.aimX - 360))
      fail("aim (" + std::to_string(gs.aimX) + ", " + std::to_string(gs.aimY) + ") off its path");
    findings_.highestScore = std::max(findings_.highestScore, gs.score);
    findings_.highestTimeLeft = std::max(findings_.highestTimeLeft, gs.timeLeft);
    findings_.highestLevel = std::max(findings_.highestLevel, static_cast<int>(gs.level));
  }

  HeadlessMachine& m_;
  SoakFindings& findings_;
  std::string session_;
  Nanos lastCheck_ = -1;
  float shotDoneBefore_ = 0;
};

double EnvNumber(const char* name, double fallback) {
  const char* text = std::getenv(name);
  return text != nullptr && *text != '\0' ? std::atof(text) : fallback;
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr double kDefaultHours = 0.5;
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
    const TimeOfDay clock = RandomClock(random);
    std::istringstream script(MonkeyScript(random, length));
    const std::string session = "seed " + std::to_string(seed);

    HeadlessMachine m(clock);
    for (const replay::ScriptedKey& k : replay::parseKeyScript(script, session)) m.host.scheduleKey(k.at, k.key);
    Monkey monkey(m, findings, session);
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
              "highest score %.0f, level %d, time left %.0f\n",
              findings.emulatedSeconds / 3600, findings.sessions, findings.sessionsOverMidnight, findings.checks,
              findings.shots, findings.highestScore, findings.highestLevel, findings.highestTimeLeft);
  for (const std::string& b : findings.broken) ADD_FAILURE() << b;
  EXPECT_GT(findings.shots, 0);
}

}  // namespace
}  // namespace vortaki::testing
