// The keyboard: polling of the buffer, and the dispatch rules of the two
// aiming traps (keypad 4 = trap 12, keypad 6 = trap 13).
#include "services/keyboard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "host/headless/headless_host.h"
#include "seam/pacing_costs.h"

namespace vortaki {
namespace {

// The fields are the scan code, a flag set for cursor block keys, the character (0 when there is
// none) and a flag set here for Shift alone.
KeyEvent Char(char c) { return KeyEvent{0, false, c, false}; }
KeyEvent Keypad4() { return KeyEvent{scan::kKeypad4, false, 0, false}; }  // Num Lock off
KeyEvent Keypad6() { return KeyEvent{scan::kKeypad6, false, 0, false}; }
KeyEvent Keypad4NumLock() { return KeyEvent{scan::kKeypad4, false, '4', false}; }
KeyEvent Shift() { return KeyEvent{0x2A, false, 0, true}; }

// The expected poll result for a key without a character: a NUL, then the scan code. The count
// constructor is needed because a "\0" literal would convert to an empty string.
std::string Code(std::uint8_t scanCode) { return std::string(1, '\0') + static_cast<char>(scanCode); }

// Handlers are plain function pointers, so what they do goes through globals.
std::vector<std::string> gLog;
// Points at the running test's keyboard so that handlers can press keys themselves; it is null
// outside a KeyboardTest.
Keyboard* gKeyboard = nullptr;
int gRightRuns = 0;

void Left() { gLog.push_back("L"); }
void Right() { gLog.push_back("R"); }

// Keypad 6 three more times while its own handler runs, with a dispatch point between.
void RightPressedAgain() {
  gLog.push_back("R+");
  // Only the first run presses again. Without this guard every run would mark the trap once more
  // and draining would never settle.
  if (++gRightRuns == 1) {
    for (int i = 0; i < 3; ++i) gKeyboard->press(Keypad6());
    gKeyboard->dispatchPoint();
  }
  gLog.push_back("R-");
}

// Keypad 4 during the keypad-6 handler: AimLeft's turn comes at the next point inside.
void RightWithLeftInside() {
  gLog.push_back("R+");
  gKeyboard->press(Keypad4());
  gKeyboard->dispatchPoint();
  gLog.push_back("R-");
}

class KeyboardTest : public ::testing::Test {
 protected:
  // The globals outlive each fixture, so they are reset here, or one test's log would leak into
  // the next.
  KeyboardTest() {
    gLog.clear();
    gRightRuns = 0;
    gKeyboard = &keyboard;
  }
  ~KeyboardTest() override { gKeyboard = nullptr; }

  void bindAimHandlers() {
    keyboard.setTrapHandler(kTrapLeft, Left);
    keyboard.setTrapHandler(kTrapRight, Right);
  }
  // Dispatch points until nothing more runs (a bound keeps a fault from looping).
  void drain() {
    for (int i = 0; i < 10; ++i) keyboard.dispatchPoint();
  }
  std::vector<std::string> log() const { return gLog; }
  using Log = std::vector<std::string>;

  // The keyboard refers to the host, so the host must be declared first. The two are not attached:
  // tests call press() directly, except the last one, which needs the host to deliver a key.
  HeadlessHost host;
  Keyboard keyboard{host};
};

TEST_F(KeyboardTest, PollWithNothingPendingIsEmptyAndCostsOnePoll) {
  EXPECT_EQ(keyboard.pollKey(), "");
  EXPECT_EQ(host.now(), pacing::kKeyPoll);
}

TEST_F(KeyboardTest, PressesReadAsCharacterOrTwoCharacterCode) {
  struct Case {
    const char* name;
    KeyEvent key;
    std::string expected;
  };
  const Case cases[] = {
      {"letter", Char('a'), "a"},
      {"space", Char(' '), " "},
      {"F1 has no character", KeyEvent{scan::kF1, false, 0, false}, Code(scan::kF1)},
      {"keypad 4, Num Lock on", Keypad4NumLock(), "4"},
      {"keypad 6, Num Lock off", Keypad6(), Code(scan::kKeypad6)},
      {"cursor left", KeyEvent{scan::kLeft, true, 0, false}, Code(scan::kLeft)},
      {"cursor up", KeyEvent{scan::kUp, true, 0, false}, Code(scan::kUp)},
      {"Shift alone types nothing", Shift(), ""},
  };
  for (const Case& c : cases) {
    keyboard.press(c.key);
    EXPECT_EQ(keyboard.pollKey(), c.expected) << c.name;
    // The second poll shows that one press gives one result: a two-character code comes out whole,
    // with nothing left behind.
    EXPECT_EQ(keyboard.pollKey(), "") << c.name;
  }
  // Shift is counted although it puts nothing in the buffer, and polling does not lower the count.
  EXPECT_EQ(keyboard.pressCount(), std::size(cases));
}

TEST_F(KeyboardTest, BufferHoldsSixtyFourPressesAndDropsTheRestUntilThereIsRoom) {
  // With 64 places, 70 presses run from '!' (33) to 'f' (102); '!' to '`' (96) are kept and 'a' to
  // 'f' are dropped, though all 70 are counted.
  for (int i = 0; i < kKeyBufferCapacity + 6; ++i) keyboard.press(Char(static_cast<char>('!' + i)));
  EXPECT_EQ(keyboard.pressCount(), static_cast<std::uint64_t>(kKeyBufferCapacity + 6));

  EXPECT_EQ(keyboard.pollKey(), "!");
  // '~' (126) lies outside the range pressed above, so it cannot be mistaken for a dropped key. It
  // takes the freed place at the end of the queue.
  keyboard.press(Char('~'));  // one place free again
  for (int i = 1; i < kKeyBufferCapacity; ++i) {
    ASSERT_EQ(keyboard.pollKey(), std::string(1, static_cast<char>('!' + i))) << i;
  }
  EXPECT_EQ(keyboard.pollKey(), "~");
  EXPECT_EQ(keyboard.pollKey(), "");
}

TEST_F(KeyboardTest, TrapKeysReachPollWhileTrapsAreOffAndAreSwallowedOnceOn) {
  bindAimHandlers();
  keyboard.press(Keypad4NumLock());
  keyboard.press(Keypad6());
  drain();
  EXPECT_EQ(keyboard.pollKey(), "4");
  EXPECT_EQ(keyboard.pollKey(), Code(scan::kKeypad6));
  EXPECT_EQ(log(), Log{});

  keyboard.trapsOn();
  keyboard.press(Keypad4NumLock());
  // Num Lock makes no difference to a trap: the key is matched even when it carries a character.
  keyboard.press(KeyEvent{scan::kKeypad6, false, '6', false});
  // Polled before any dispatch point, so the keys must have been swallowed when pressed, not when
  // their handlers ran.
  EXPECT_EQ(keyboard.pollKey(), "");
  drain();
  EXPECT_EQ(log(), (Log{"L", "R"}));
}

TEST_F(KeyboardTest, CursorBlockArrowsNeverTrap) {
  bindAimHandlers();
  keyboard.trapsOn();
  // The flag in the second field sets these arrows apart from the keypad, so they reach polling
  // even with both traps on and bound.
  keyboard.press(KeyEvent{scan::kLeft, true, 0, false});
  keyboard.press(KeyEvent{scan::kRight, true, 0, false});
  drain();
  EXPECT_EQ(log(), Log{});
  EXPECT_EQ(keyboard.pollKey(), Code(scan::kLeft));
  EXPECT_EQ(keyboard.pollKey(), Code(scan::kRight));
}

TEST_F(KeyboardTest, OneHandlerPerDispatchPointAndTwelveBeforeThirteen) {
  bindAimHandlers();
  keyboard.trapsOn();
  // Keypad 6 is pressed first, yet L is logged first: the trap number decides the order, not the
  // time of the press.
  keyboard.press(Keypad6());
  keyboard.press(Keypad4());
  keyboard.press(Keypad6());  // already pending: counts once
  keyboard.dispatchPoint();
  EXPECT_EQ(log(), Log{"L"});
  keyboard.dispatchPoint();
  EXPECT_EQ(log(), (Log{"L", "R"}));
  drain();
  EXPECT_EQ(log(), (Log{"L", "R"}));
}

TEST_F(KeyboardTest, PressesDuringTheirOwnHandlerRunItOnceMoreAfterwards) {
  keyboard.setTrapHandler(kTrapRight, RightPressedAgain);
  keyboard.trapsOn();
  keyboard.press(Keypad6());
  // The handler presses its own key three times and reaches a dispatch point, but its trap is held
  // while it runs. The presses merge into one pending mark, which gives exactly one more run
  // later.
  keyboard.dispatchPoint();
  EXPECT_EQ(log(), (Log{"R+", "R-"}));  // the held trap did not run inside itself
  drain();
  EXPECT_EQ(log(), (Log{"R+", "R-", "R+", "R-"}));
  EXPECT_EQ(keyboard.pollKey(), "");  // the presses were swallowed, not buffered
}

TEST_F(KeyboardTest, OtherTrapRunsAtTheFirstDispatchPointInsideAHandler) {
  keyboard.setTrapHandler(kTrapLeft, Left);
  keyboard.setTrapHandler(kTrapRight, RightWithLeftInside);
  keyboard.trapsOn();
  keyboard.press(Keypad6());
  keyboard.dispatchPoint();
  // L falls between R+ and R- because only the running trap is held; the other one may nest inside
  // its handler.
  EXPECT_EQ(log(), (Log{"R+", "L", "R-"}));
  drain();
  EXPECT_EQ(log(), (Log{"R+", "L", "R-"}));
}

TEST_F(KeyboardTest, NothingRunsWhileTheErrorHandlerRuns) {
  bindAimHandlers();
  keyboard.trapsOn();
  keyboard.press(Keypad4());
  // Unlike trapsOff, this only postpones: the mark stays and the handler runs at the first
  // dispatch point after the flag is cleared.
  keyboard.setErrorHandlerRunning(true);
  keyboard.dispatchPoint();
  EXPECT_EQ(log(), Log{});
  EXPECT_EQ(host.now(), pacing::kDispatchPoint);  // the step itself still counts
  keyboard.setErrorHandlerRunning(false);
  keyboard.dispatchPoint();
  EXPECT_EQ(log(), Log{"L"});
}

// The life of one trap (13, keypad 6) as a table: from each state the game
// can put it in, one event, and the state it is left in. "Held" is the trap
// whose handler is running: its event happens inside the handler, and what
// is checked is the state once the handler has returned.
enum class From { Off, On, OnPending, OnPendingUnbound, Held, HeldPending };
enum class Event { Press, TrapsOn, TrapsOff, DispatchPoint, BindHandler };
enum class To { Off, On, OnPending };

const char* Name(From f) {
  switch (f) {
    case From::Off: return "off";
    case From::On: return "on";
    case From::OnPending: return "on, pending";
    case From::OnPendingUnbound: return "on, pending, no handler yet";
    case From::Held: return "held";
    case From::HeldPending: return "held, pending";
  }
  return "?";
}
const char* Name(Event e) {
  switch (e) {
    case Event::Press: return "keypad 6 pressed";
    case Event::TrapsOn: return "trapsOn";
    case Event::TrapsOff: return "trapsOff";
    case Event::DispatchPoint: return "a dispatch point";
    case Event::BindHandler: return "its handler bound";
  }
  return "?";
}
const char* Name(To t) {
  switch (t) {
    case To::Off: return "off";
    case To::On: return "on";
    case To::OnPending: return "on, pending";
  }
  return "?";
}

int gRuns = 0;
int gDepth = 0;
int gDeepest = 0;
std::function<void()> gInside;  // what the handler does on its first run

void Counted() {
  ++gRuns;
  gDeepest = std::max(gDeepest, ++gDepth);
  if (gInside) std::exchange(gInside, nullptr)();
  --gDepth;
}

struct Transition {
  From from;
  Event event;
  To to;
  bool buffered = false;  // the event's press reached the buffer
  int ran = 0;            // handler runs the event itself started
};

TEST(KeyboardTraps, EveryStateAndEventLeadsToTheStateTheRulesGive) {
  using enum From;
  using enum Event;
  const Transition table[] = {
      {Off, Press, To::Off, true},
      {Off, TrapsOn, To::On},
      {Off, TrapsOff, To::Off},
      {Off, DispatchPoint, To::Off},
      {Off, BindHandler, To::Off},

      {On, Press, To::OnPending},
      {On, TrapsOn, To::On},
      {On, TrapsOff, To::Off},
      {On, DispatchPoint, To::On},
      {On, BindHandler, To::On},

      {OnPending, Press, To::OnPending},  // still one run: the mark is one bit
      {OnPending, TrapsOn, To::OnPending},  // not queued twice
      {OnPending, TrapsOff, To::Off},       // the pending press is dropped
      {OnPending, DispatchPoint, To::On, false, 1},
      {OnPending, BindHandler, To::OnPending},

      // A press before the handler is bound waits for it.
      {OnPendingUnbound, Press, To::OnPending},
      {OnPendingUnbound, TrapsOn, To::OnPending},
      {OnPendingUnbound, TrapsOff, To::Off},
      {OnPendingUnbound, DispatchPoint, To::OnPending},
      {OnPendingUnbound, BindHandler, To::OnPending},

      {Held, Press, To::OnPending},  // swallowed, and runs once more afterwards
      {Held, TrapsOn, To::On},
      {Held, TrapsOff, To::Off},
      {Held, DispatchPoint, To::On},  // a held trap never runs inside itself
      {Held, BindHandler, To::On},

      {HeldPending, Press, To::OnPending},
      {HeldPending, TrapsOn, To::OnPending},
      {HeldPending, TrapsOff, To::Off},
      {HeldPending, DispatchPoint, To::OnPending},
      {HeldPending, BindHandler, To::OnPending},
  };
  for (const Transition& t : table) {
    SCOPED_TRACE(::testing::Message() << "from " << Name(t.from) << ", " << Name(t.event) << ": expected "
                                      << Name(t.to));
    HeadlessHost host;
    Keyboard keyboard{host};
    gRuns = gDepth = gDeepest = 0;
    gInside = nullptr;
    const bool bound = t.from != OnPendingUnbound;
    if (bound) keyboard.setTrapHandler(kTrapRight, Counted);

    std::string polled;
    auto event = [&] {
      switch (t.event) {
        case Press: keyboard.press(Keypad6()); break;
        case TrapsOn: keyboard.trapsOn(); break;
        case TrapsOff: keyboard.trapsOff(); break;
        case DispatchPoint: keyboard.dispatchPoint(); break;
        case BindHandler: keyboard.setTrapHandler(kTrapRight, Counted); break;
      }
      polled = keyboard.pollKey();
    };

    int setUpRuns = 0;
    if (t.from != Off) keyboard.trapsOn();
    if (t.from == OnPending || t.from == OnPendingUnbound) keyboard.press(Keypad6());
    if (t.from == Held || t.from == HeldPending) {
      gInside = [&] {
        if (t.from == HeldPending) keyboard.press(Keypad6());
        event();
      };
      keyboard.press(Keypad6());
      keyboard.dispatchPoint();
      setUpRuns = 1;
      ASSERT_FALSE(gInside) << "the handler did not run";
    } else {
      event();
    }
    EXPECT_EQ(polled, t.buffered ? Code(scan::kKeypad6) : "");
    EXPECT_EQ(gRuns - setUpRuns, t.ran);
    EXPECT_LE(gDeepest, 1) << "the handler ran inside itself";

    // Where the trap stands now: a pending trap runs once at the next
    // dispatch points; an off one lets a new press through to the buffer,
    // and has kept no mark to run on once the traps are on again.
    if (!bound && t.event != BindHandler) keyboard.setTrapHandler(kTrapRight, Counted);
    auto runsOverDispatchPoints = [&] {
      const int before = gRuns;
      for (int i = 0; i < 10; ++i) keyboard.dispatchPoint();
      return gRuns - before;
    };
    const int pendingRuns = runsOverDispatchPoints();
    keyboard.press(Keypad6());
    const bool off = keyboard.pollKey() == Code(scan::kKeypad6);
    const To now = off ? To::Off : pendingRuns > 0 ? To::OnPending : To::On;
    EXPECT_EQ(Name(now), std::string(Name(t.to)));
    EXPECT_LE(pendingRuns, 1) << "a pending trap runs once";
    EXPECT_FALSE(off && pendingRuns > 0) << "an off trap ran its handler";
    if (off) {
      keyboard.trapsOn();
      EXPECT_EQ(runsOverDispatchPoints(), 0) << "an off trap kept a pending mark";
    }
  }
}

TEST_F(KeyboardTest, KeysDeliveredByTheHostAtStepsArePolled) {
  // Scheduled keys reach the keyboard only while it is attached as the host's key sink.
  host.attach(&keyboard, nullptr, nullptr);
  host.scheduleKey(pacing::kDispatchPoint, Char('x'));
  EXPECT_EQ(keyboard.pollKey(), "");
  // This step alone moves the clock by kDispatchPoint, so the time the key was scheduled for has
  // certainly been reached.
  keyboard.dispatchPoint();
  EXPECT_EQ(keyboard.pollKey(), "x");
  // The keyboard is destroyed before the host, so it is detached first and the host keeps no
  // pointer to a dead object.
  host.attach(nullptr, nullptr, nullptr);
}

}  // namespace
}  // namespace vortaki
