// Reading and writing emulated times as decimal seconds, without a detour
// through floating point, so a time in a script means the same nanosecond
// on every run and every machine.
#include "host/recording/emulated_seconds.h"

#include <cstdint>
#include <limits>

namespace vortaki::replay {

namespace {
bool isDigit(char c) { return c >= '0' && c <= '9'; }
}  // namespace

std::optional<Nanos> parseSeconds(std::string_view text) {
  const std::size_t dot = text.find('.');
  const std::string_view whole = text.substr(0, dot);
  const std::string_view fraction = dot == std::string_view::npos ? std::string_view{} : text.substr(dot + 1);
  if (whole.empty() && fraction.empty()) return std::nullopt;
  for (char c : whole)
    if (!isDigit(c)) return std::nullopt;
  for (char c : fraction)
    if (!isDigit(c)) return std::nullopt;

  Nanos seconds = 0;
  for (char c : whole) {
    if (seconds > kLongestSeconds / 10) return std::nullopt;  // beyond the clock
    seconds = seconds * 10 + (c - '0');
  }

  Nanos nanos = 0;
  for (std::size_t i = 0; i < 9; ++i) nanos = nanos * 10 + (i < fraction.size() ? fraction[i] - '0' : 0);
  if (fraction.size() > 9) {
    const int next = fraction[9] - '0';
    const bool restNonZero = fraction.substr(10).find_first_not_of('0') != std::string_view::npos;
    if (next > 5 || (next == 5 && (restNonZero || nanos % 2 == 1))) ++nanos;
  }
  return seconds * kNanosPerSecond + nanos;
}

std::string formatSeconds(Nanos t) {
  // Emulated time never runs below 0; a negative value is still written correctly.
  std::string text = t < 0 ? "-" : "";
  const std::uint64_t magnitude = t < 0 ? 0 - static_cast<std::uint64_t>(t) : static_cast<std::uint64_t>(t);
  const std::uint64_t perSecond = kNanosPerSecond;
  text += std::to_string(magnitude / perSecond);
  const std::uint64_t fraction = magnitude % perSecond;
  if (fraction != 0) {
    std::string digits = std::to_string(fraction);
    digits.insert(0, 9 - digits.size(), '0');
    digits.erase(digits.find_last_not_of('0') + 1);
    text += '.' + digits;
  }
  return text;
}

}  // namespace vortaki::replay
