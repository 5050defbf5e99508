#include "services/colour_random.h"

#include <cstring>

namespace vortaki {

float ColourRandom::next() {
  // state = (state x 0xFD43FD + 0xC39EC3) mod 2^24
  state_ = static_cast<std::uint32_t>((static_cast<std::uint64_t>(state_) * 16598013u + 12820163u) & 0xFFFFFFu);
  return static_cast<float>(state_) / 16777216.0f;  // exact: 24 bits fit a float's mantissa
}

void ColourRandom::reseed(float x) {
  // Bits 32..63 of the value widened to a double: the sign, the exponent
  // and the top fraction bits. Their two 16-bit words, XORed, become bits
  // 8..23 of the state; the low byte carries over from the last draw.
  const double widened = x;
  std::uint64_t bits = 0;
  std::memcpy(&bits, &widened, sizeof bits);
  const auto w2 = static_cast<std::uint32_t>((bits >> 32) & 0xFFFF);
  const auto w3 = static_cast<std::uint32_t>((bits >> 48) & 0xFFFF);
  state_ = ((w2 ^ w3) << 8) | (state_ & 0xFF);
}

}  // namespace vortaki
