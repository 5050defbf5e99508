// The clock: the time of day read as seconds since midnight, and the sleep
// that counts the 18.2 Hz timer ticks and ends early on any key press.
#include "services/game_clock.h"

#include <cstdint>
#include <limits>

#include "services/keyboard.h"

namespace vortaki {

namespace {

constexpr std::int64_t kHundredthsPerDay = 24LL * 60 * 60 * 100;
constexpr Nanos kNanosPerHundredth = kNanosPerSecond / 100;
constexpr Nanos kForever = std::numeric_limits<Nanos>::max();

// The ticks of a sleep of n seconds: 18 per second plus n/5 rounded to the
// nearest (a remainder of 3 or 4 rounds up), which makes up the 0.2 Hz that
// 18 alone leaves out of 18.2.
std::int64_t sleepTicks(std::int64_t n) {
  const std::int64_t fifths = n / 5 + (n % 5 >= 3 ? 1 : 0);
  return 18 * n + fifths;
}

}  // namespace

GameClock::GameClock(Host& host, Keyboard& keyboard) : host_(host), keyboard_(keyboard) {}

float GameClock::seconds() const {
  const TimeOfDay t = host_.startTime();
  const std::int64_t startHundredths = ((std::int64_t{t.hour} * 60 + t.minute) * 60 + t.second) * 100 + t.hundredths;
  const Nanos elapsed = host_.now() < 0 ? 0 : host_.now();
  std::int64_t total = (startHundredths + elapsed / kNanosPerHundredth) % kHundredthsPerDay;
  if (total < 0) total += kHundredthsPerDay;  // a start time given out of range
  return static_cast<float>(static_cast<double>(total) / 100.0);
}

void GameClock::sleep(int n) {
  const std::uint64_t pressesAtStart = keyboard_.pressCount();
  const bool timed = n != 0;
  Nanos deadline = kForever;
  if (timed) {
    // A negative count gives no ticks at all: the wait is over at once.
    const Nanos length = clockTicksToNanos(sleepTicks(n));
    const Nanos begin = host_.now();
    deadline = length <= 0 ? begin : (begin > kForever - length ? kForever : begin + length);
  }
  while (keyboard_.pressCount() == pressesAtStart && (!timed || host_.now() < deadline)) {
    host_.waitUntil(deadline);  // may return early: the condition is checked again
  }
}

void GameClock::waitForFrame() {
  const Nanos frame = nextFrameAfter(host_.now());
  while (host_.now() < frame) host_.waitUntil(frame);  // may return early on a key press
}

}  // namespace vortaki
