// The argument values the screen's fuzz targets draw from their input:
// mostly near the screen, where the edge cases are, sometimes anything.
#pragma once

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstring>

namespace vortaki::fuzz {

// A coordinate: any bit pattern (NaN, infinities, denormals), any finite
// float, or a half-pixel position around the screen.
inline float coordinate(FuzzedDataProvider& in) {
  switch (in.ConsumeIntegralInRange(0, 3)) {
    case 0: {
      const std::uint32_t bits = in.ConsumeIntegral<std::uint32_t>();
      float f;
      std::memcpy(&f, &bits, sizeof f);
      return f;
    }
    case 1: return in.ConsumeFloatingPoint<float>();
    default: return static_cast<float>(in.ConsumeIntegralInRange(-1000, 1700)) / 2.0f;
  }
}

// A colour, attribute, row or column: usually small, sometimes any int.
inline int anyInt(FuzzedDataProvider& in) {
  return in.ConsumeBool() ? in.ConsumeIntegralInRange(-2, 20) : in.ConsumeIntegral<int>();
}

}  // namespace vortaki::fuzz
