// The machine's number rules: values are held as 32-bit floats, and a value
// used as an integer is rounded to the nearest one, halves to even.
#pragma once

#include <cmath>
#include <cstdint>

namespace vortaki {

// The nearest integer, halves to the even neighbour (280.5 -> 280, 281.5 -> 282).
inline std::int64_t roundHalfEven(double v) {
  // Far outside any coordinate or colour (or not a number): pinned, so the
  // conversion below is always defined.
  constexpr double kLimit = 9.0e18;
  if (!(v > -kLimit)) return v < 0 ? -static_cast<std::int64_t>(kLimit) : 0;
  if (v > kLimit) return static_cast<std::int64_t>(kLimit);
  return static_cast<std::int64_t>(std::nearbyint(v));  // default rounding mode: to nearest, ties to even
}

// A result stored into a 32-bit field.
inline float f32(double v) { return static_cast<float>(v); }

}  // namespace vortaki
