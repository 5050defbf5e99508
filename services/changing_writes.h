// Writes to the screen's memory that say whether they changed anything, so
// the screen's version moves only when the picture does. Each touches a
// byte once: the part that already holds the result is only read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace vortaki {

// The index of the first byte where a and b differ, or n.
inline std::size_t firstDifference(const std::uint8_t* a, const std::uint8_t* b, std::size_t n) {
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    std::uint64_t x, y;
    std::memcpy(&x, a + i, 8);
    std::memcpy(&y, b + i, 8);
    if (x != y) break;
  }
  while (i < n && a[i] == b[i]) ++i;
  return i;
}

// The index of the first byte that is not `value`, or n.
inline std::size_t firstNotEqual(const std::uint8_t* p, std::uint8_t value, std::size_t n) {
  const std::uint64_t pattern = 0x0101010101010101ull * value;
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    std::uint64_t x;
    std::memcpy(&x, p + i, 8);
    if (x != pattern) break;
  }
  while (i < n && p[i] == value) ++i;
  return i;
}

// memset; true when a byte changed.
inline bool fillChanged(std::uint8_t* p, std::uint8_t value, std::size_t n) {
  const std::size_t i = firstNotEqual(p, value, n);
  if (i == n) return false;
  std::memset(p + i, value, n - i);
  return true;
}

// memmove; true when a byte changed. Bytes already equal to their source
// need not move, whatever the overlap: only those after them are copied.
inline bool moveChanged(std::uint8_t* to, const std::uint8_t* from, std::size_t n) {
  const std::size_t i = firstDifference(to, from, n);
  if (i == n) return false;
  std::memmove(to + i, from + i, n - i);
  return true;
}

}  // namespace vortaki
