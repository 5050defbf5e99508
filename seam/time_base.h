// Integer time bases of the emulated machine. Emulated time is counted in
// nanoseconds since program start; every other clock of the game is derived
// from it by exact integer arithmetic, so nothing drifts over a long run.
#pragma once

#include <cstdint>

namespace vortaki {

using Nanos = std::int64_t;

// 128-bit intermediates keep the products below exact (a GNU extension).
__extension__ using Int128 = __int128;
__extension__ using UInt128 = unsigned __int128;

inline constexpr Nanos kNanosPerSecond = 1'000'000'000;

// The 8253 timer runs at 1,193,180 Hz; the speaker's base tick is channel 0
// at divisor 2048 (about 1.716 ms).
inline constexpr std::int64_t kPitHz = 1'193'180;
inline constexpr std::int64_t kBaseTickDivisor = 2048;

// The sound output rate of both hosts.
inline constexpr std::int64_t kSampleRate = 48'000;

// The BIOS clock tick used by timed waits: nominally 18.2 per second.
inline constexpr std::int64_t kClockTicksPer10s = 182;

// The display refresh that paces palette pulses.
inline constexpr std::int64_t kFramesPerSecond = 60;

// Start of base tick t: its first whole nanosecond, the one at which
// nanosToBaseTick reads t (rounded up, so the two agree).
constexpr Nanos baseTickToNanos(std::uint64_t t) {
  const UInt128 num = static_cast<UInt128>(t) * kBaseTickDivisor * kNanosPerSecond;
  return static_cast<Nanos>((num + kPitHz - 1) / kPitHz);
}

// Number of whole base ticks that have begun by time ns (the tick in progress).
constexpr std::uint64_t nanosToBaseTick(Nanos ns) {
  if (ns <= 0) return 0;
  return static_cast<std::uint64_t>(static_cast<UInt128>(ns) * kPitHz / (kBaseTickDivisor * kNanosPerSecond));
}

// The output sample at which base tick t begins, rounded to the nearest sample.
constexpr std::int64_t baseTickToSample(std::uint64_t t) {
  const UInt128 num = static_cast<UInt128>(t) * kBaseTickDivisor * kSampleRate;
  return static_cast<std::int64_t>((num * 2 + kPitHz) / (2 * kPitHz));
}

// Start of clock tick k (1/18.2 s each).
constexpr Nanos clockTicksToNanos(std::int64_t k) {
  return static_cast<Nanos>(static_cast<Int128>(k) * 10 * kNanosPerSecond / kClockTicksPer10s);
}

// Start of display frame k.
constexpr Nanos frameToNanos(std::int64_t k) {
  return static_cast<Nanos>(static_cast<Int128>(k) * kNanosPerSecond / kFramesPerSecond);
}

// The first frame tick strictly after ns.
constexpr Nanos nextFrameAfter(Nanos ns) {
  std::int64_t k = ns < 0 ? 0 : static_cast<std::int64_t>(static_cast<Int128>(ns) * kFramesPerSecond / kNanosPerSecond);
  while (frameToNanos(k) <= ns) ++k;
  return frameToNanos(k);
}

constexpr std::int64_t sampleToNanos(std::int64_t s) {
  return static_cast<Nanos>(static_cast<Int128>(s) * kNanosPerSecond / kSampleRate);
}

}  // namespace vortaki
