// The exact decimal value of a float, computed here rather than by the C
// library's printf, whose last digits differ between systems' libraries: a
// number on the screen must read the same on every system the game runs on.
#pragma once

#include <string>

namespace vortaki {

// value = d1.d2d3... x 10^exponent, with every significant digit (at most
// 112 for a float) and zeros after them up to 121 digits.
struct ExactDecimal {
  std::string digits;
  int exponent = 0;
};

// For a finite, positive `magnitude`; 0 gives "000..." with exponent 0.
ExactDecimal exactDecimal(float magnitude);

}  // namespace vortaki
