// The argument values the screen's fuzz targets draw from their input:
// mostly near the screen, where the edge cases are, sometimes anything.
#pragma once

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstring>

#include "services/game_error.h"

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

// Runs `step` up to `most` times while the input lasts, and `check` after
// each, whether it failed or not. A step may fail only as the services fail
// on a bad argument: with GameError 5.
template <class Step, class Check>
void runSteps(FuzzedDataProvider& in, int most, Step step, Check check) {
  for (int i = 0; i < most && in.remaining_bytes() > 0; ++i) {
    try {
      step();
    } catch (const GameError& e) {
      if (e.code() != kIllegalFunctionCall) __builtin_trap();
    }
    check();
  }
}

}  // namespace vortaki::fuzz
