// The start clock as the command line and a recording's header write it.
#include "host/recording/clock_text.h"

#include <cstdio>

namespace vortaki::replay {

namespace {

// The length is tested first, so both digits are known to exist before they are indexed. A pair
// above `limit` still lands in `out`; only the return value rejects it.
bool twoDigits(const std::string& s, std::size_t at, int limit, int& out) {
  if (at + 2 > s.size() || s[at] < '0' || s[at] > '9' || s[at + 1] < '0' || s[at + 1] > '9') return false;
  out = (s[at] - '0') * 10 + (s[at + 1] - '0');
  return out <= limit;
}

}  // namespace

std::optional<TimeOfDay> parseClock(const std::string& text) {
  // HH:MM:SS.cc, the hundredths optional
  TimeOfDay t;
  // Only the lengths of "23:59:07" and "23:59:07.25" pass, which keeps the fixed positions 2, 5
  // and 8 below within the text.
  if (text.size() != 8 && text.size() != 11) return std::nullopt;
  if (!twoDigits(text, 0, 23, t.hour) || text[2] != ':' || !twoDigits(text, 3, 59, t.minute) || text[5] != ':' ||
      !twoDigits(text, 6, 59, t.second))
    return std::nullopt;
  if (text.size() == 11 && (text[8] != '.' || !twoDigits(text, 9, 99, t.hundredths))) return std::nullopt;
  return t;
}

std::string formatClock(TimeOfDay t) {
  // With two digits in each field the text takes 11 characters and its terminator.
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d.%02d", t.hour, t.minute, t.second, t.hundredths);
  return text;
}

}  // namespace vortaki::replay
