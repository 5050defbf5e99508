// A float is m x 2^e with a 24-bit m. For e >= 0 that is the integer m x 2^e;
// for e < 0 it is m x 5^-e / 10^-e, so its digits are those of the integer
// m x 5^-e. Either integer is built in limbs of nine decimal digits.
#include "services/exact_decimal.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace vortaki {

namespace {

constexpr std::uint32_t kLimb = 1000000000;  // nine decimal digits
constexpr std::size_t kShownDigits = 121;

// Little-endian limbs of base 10^9.
using BigNumber = std::vector<std::uint32_t>;

void multiply(BigNumber& n, std::uint32_t factor) {
  std::uint64_t carry = 0;
  for (std::uint32_t& limb : n) {
    const std::uint64_t product = std::uint64_t{limb} * factor + carry;
    limb = static_cast<std::uint32_t>(product % kLimb);
    carry = product / kLimb;
  }
  while (carry != 0) {
    n.push_back(static_cast<std::uint32_t>(carry % kLimb));
    carry /= kLimb;
  }
}

std::string decimalText(const BigNumber& n) {
  std::string text = std::to_string(n.back());
  for (std::size_t i = n.size() - 1; i-- > 0;) {
    const std::string limb = std::to_string(n[i]);
    text += std::string(9 - limb.size(), '0') + limb;
  }
  return text;
}

}  // namespace

ExactDecimal exactDecimal(float magnitude) {
  ExactDecimal d;
  if (!(magnitude > 0.0f) || !std::isfinite(magnitude)) {
    d.digits.assign(kShownDigits, '0');
    return d;
  }
  // Read from the bits, with no library call between them and the digits.
  // (memcpy rather than std::bit_cast, which the page's C++ library lacks.)
  std::uint32_t bits = 0;
  static_assert(sizeof bits == sizeof magnitude);
  std::memcpy(&bits, &magnitude, sizeof bits);
  const int biased = static_cast<int>(bits >> 23);
  std::uint32_t m = bits & 0x7fffffu;
  int e = -149;  // a subnormal: m x 2^-149
  if (biased != 0) {
    m |= 0x800000u;
    e = biased - 150;
  }
  while (m % 2 == 0) {  // the smallest m keeps the integers small
    m /= 2;
    ++e;
  }
  BigNumber n{m % kLimb, m / kLimb};
  if (n.back() == 0) n.pop_back();
  for (int i = 0; i < e; ++i) multiply(n, 2);
  for (int i = 0; i < -e; ++i) multiply(n, 5);
  d.digits = decimalText(n);
  d.exponent = static_cast<int>(d.digits.size()) - 1 + (e < 0 ? e : 0);
  while (d.digits.size() > 1 && d.digits.back() == '0') d.digits.pop_back();
  if (d.digits.size() < kShownDigits) d.digits.append(kShownDigits - d.digits.size(), '0');
  return d;
}

}  // namespace vortaki
