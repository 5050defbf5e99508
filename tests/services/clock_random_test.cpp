// The clock (time of day, sleep) and the colour generator, against known values.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "host/headless/headless_host.h"
#include "services/colour_random.h"
#include "services/game_clock.h"
#include "services/keyboard.h"

namespace vortaki {
namespace {

constexpr Nanos kMs = 1'000'000;

// The scan code is 0 because these tests tell keys apart by their character alone.
KeyEvent Char(char c) { return KeyEvent{0, false, c, false}; }
KeyEvent Shift() { return KeyEvent{0x2A, false, 0, true}; }
KeyEvent Keypad6() { return KeyEvent{scan::kKeypad6, false, 0, false}; }

void Ignore() {}

// A host, keyboard and clock wired together for one test. The members are declared in dependency
// order: the keyboard is built on the host, the clock on both. The destructor detaches first,
// since the keyboard is destroyed before the host that was given its address.
struct ClockMachine {
  explicit ClockMachine(TimeOfDay start = {}) : host(start) { host.attach(&keyboard, nullptr, nullptr); }
  ~ClockMachine() { host.attach(nullptr, nullptr, nullptr); }
  HeadlessHost host;
  Keyboard keyboard{host};
  GameClock clock{host, keyboard};
};

TEST(GameClockSeconds, TimeOfDayWithHundredthsWrappingAtMidnight) {
  struct Case {
    TimeOfDay start;
    Nanos elapsed;
    float expected;
  };
  // 12:34:56.78 is 45296.78 s; floats of that size lie 1/256 apart, so the nearest is 45296.78125.
  // From 23:59:59.99, 25 ms crosses midnight after 10 ms and leaves 15 ms, which reads as 0.01.
  const Case cases[] = {
      {{12, 34, 56, 78}, 0, 45296.78125f},
      {{12, 34, 56, 78}, 9 * kMs, 45296.78125f},  // hundredths are whole: 9 ms do not show
      {{0, 0, 0, 0}, 10 * kMs, 0.01f},
      {{23, 59, 59, 99}, 0, 86399.99f},
      {{23, 59, 59, 99}, 10 * kMs, 0.0f},
      {{23, 59, 59, 99}, 25 * kMs, 0.01f},
      {{23, 0, 0, 0}, 3600LL * 1000 * kMs + 1500 * kMs, 1.5f},
  };
  for (const Case& c : cases) {
    ClockMachine m(c.start);
    m.host.spend(c.elapsed);
    EXPECT_EQ(m.clock.seconds(), c.expected) << c.start.hour << ":" << c.start.minute << " +" << c.elapsed;
  }
}

TEST(GameClockSleep, RunsItsTicksWhenNoKeyComes) {
  struct Case {
    int n;
    std::int64_t ticks;
  };
  // 18 ticks a second plus n/5 rounded, a remainder of 3 or 4 rounding up.
  const Case cases[] = {{1, 18}, {2, 36}, {3, 55}, {4, 73}, {5, 91}, {6, 109}, {7, 127}, {8, 146}};
  for (const Case& c : cases) {
    ClockMachine m;
    m.clock.sleep(c.n);
    // For n = 8 that is 8 * 18 = 144 ticks, and 8/5 leaves remainder 3, so 2 more: 146.
    EXPECT_EQ(m.host.now(), clockTicksToNanos(c.ticks)) << "sleep " << c.n;
  }
  EXPECT_NEAR(static_cast<double>(clockTicksToNanos(18)) / 1e9, 0.989, 0.0005);
}

TEST(GameClockSleep, AnyPressEndsItAndStaysForPolling) {
  struct Case {
    const char* name;
    KeyEvent key;
    std::string polled;
  };
  const Case cases[] = {
      {"character", Char('x'), "x"},
      {"Shift alone", Shift(), ""},
      {"trapped keypad 6", Keypad6(), ""},
  };
  for (const Case& c : cases) {
    ClockMachine m;
    // The trap is set for every case, with a handler that does nothing, so a trapped key can show
    // its effect only by ending the sleep.
    m.keyboard.setTrapHandler(kTrapRight, Ignore);
    m.keyboard.trapsOn();
    m.host.scheduleKey(300 * kMs, c.key);
    m.clock.sleep(5);
    // Without the key, sleep(5) would run 91 ticks, about 5 s.
    EXPECT_EQ(m.host.now(), 300 * kMs) << c.name;
    EXPECT_EQ(m.keyboard.pollKey(), c.polled) << c.name;
  }
}

TEST(GameClockSleep, ZeroWaitsForAKeyOnly) {
  ClockMachine m;
  m.host.scheduleKey(100'000 * kMs, Char('k'));
  m.clock.sleep(0);
  EXPECT_EQ(m.host.now(), 100'000 * kMs);
}

TEST(GameClockSleep, PressPendingBeforeTheWaitDoesNotEndIt) {
  ClockMachine m;
  // Pressed straight into the keyboard before the sleep starts, so it is already waiting and all
  // 18 ticks must pass.
  m.keyboard.press(Char('a'));
  m.clock.sleep(1);
  EXPECT_EQ(m.host.now(), clockTicksToNanos(18));

  m.host.scheduleKey(5000 * kMs, Char('b'));
  // 'a' is still unread here, yet only the new press at 5 s ends the wait; both then poll in order
  // of arrival.
  m.clock.sleep(0);
  EXPECT_EQ(m.host.now(), 5000 * kMs);
  EXPECT_EQ(m.keyboard.pollKey(), "a");
  EXPECT_EQ(m.keyboard.pollKey(), "b");
}

TEST(GameClockSleep, HugeAndNegativeCounts) {
  ClockMachine m;
  m.host.scheduleKey(1000 * kMs, Char('z'));
  // INT_MAX * 18 would overflow 32 bits.
  m.clock.sleep(INT_MAX);  // counted in 64 bits: ends on the key
  EXPECT_EQ(m.host.now(), 1000 * kMs);

  // Unlike 0, a negative count returns at once; no further key is scheduled to end a wait.
  m.clock.sleep(-3);  // no ticks to wait
  EXPECT_EQ(m.host.now(), 1000 * kMs);
}

TEST(ColourRandom, FirstValuesFromTheStartState) {
  ColourRandom r;
  EXPECT_EQ(r.state(), 0x50000u);
  // Values are fractions of 2^24, matching the 24-bit state.
  EXPECT_EQ(r.next(), 11837123.0f / 16777216.0f);
  EXPECT_EQ(r.next(), 8949370.0f / 16777216.0f);
  EXPECT_EQ(r.next(), 9722709.0f / 16777216.0f);
}

TEST(ColourRandom, ReseedFromAClockReadingKeepsTheLowByte) {
  ColourRandom r;
  r.setState(0x123400);
  r.reseed(45296.78125f);
  // 0x5EFF is 0x40E6 XOR 0x1E19, the two halves of the top 32 bits of 45296.78125 as a double; the
  // low byte 00 stays.
  EXPECT_EQ(r.state(), 0x5EFF00u);
  const float v = r.next();
  EXPECT_EQ(v, 6463939.0f / 16777216.0f);
  // 6463939 / 2^24 is about 0.385; times 3 is 1.16, floored to 1, plus 2 gives 3.
  EXPECT_EQ(std::floor(v * 3.0) + 2, 3);  // three colours: colour 3

  // A non-zero low byte shows it survives, while the old upper 16 bits leave no trace.
  r.setState(0xABCDEF);
  r.reseed(45296.78125f);
  EXPECT_EQ(r.state(), 0x5EFFEFu);

  r.reseed(0.0f);  // all high bits zero
  EXPECT_EQ(r.state(), 0x0000EFu);
  r.reseed(-0.0f);  // the sign bit lands in bit 23
  EXPECT_EQ(r.state(), 0x8000EFu);
}

}  // namespace
}  // namespace vortaki
