// Emulated times as the command line and the key script write them: a
// decimal number of seconds since program start, read exactly into nanoseconds.
#pragma once

#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "seam/time_base.h"

namespace vortaki::replay {

// "12", "0.25", ".5", "3." are accepted; signs, exponents, blanks, "inf"
// and values beyond the emulated clock's range are not. Digits past the
// nanosecond are rounded to the nearest nanosecond, halves to even.
std::optional<Nanos> parseSeconds(std::string_view text);

// The most whole seconds parseSeconds takes: the emulated clock's range.
inline constexpr Nanos kLongestSeconds = ((std::numeric_limits<Nanos>::max() / kNanosPerSecond - 9) / 10) * 10 + 9;

// The exact decimal form of a time in seconds: "12", "0.25", "3.000000001".
std::string formatSeconds(Nanos t);

}  // namespace vortaki::replay
