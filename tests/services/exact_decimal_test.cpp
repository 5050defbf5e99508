// Our exact float digits against glibc's printf, which prints the exact
// binary value: every exponent, the subnormals, and a sweep of mantissas.
#include "services/exact_decimal.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

namespace vortaki {
namespace {

ExactDecimal glibcDecimal(float magnitude) {
  char buf[200];
  std::snprintf(buf, sizeof buf, "%.120e", static_cast<double>(magnitude));
  ExactDecimal d;
  const char* p = buf;
  for (; *p != 'e'; ++p)
    if (*p != '.') d.digits += *p;
  d.exponent = std::atoi(p + 1);
  return d;
}

void expectSameAsGlibc(std::uint32_t bits) {
  const float f = std::bit_cast<float>(bits);
  const ExactDecimal ours = exactDecimal(f), theirs = glibcDecimal(f);
  ASSERT_EQ(ours.digits, theirs.digits) << "bits " << bits;
  ASSERT_EQ(ours.exponent, theirs.exponent) << "bits " << bits;
}

TEST(ExactDecimal, MatchesGlibcOverEveryExponentAndManyMantissas) {
  // All 254 normal exponents and the subnormals, each with mantissas that
  // walk every bit position and a prime stride through the rest.
  for (std::uint32_t exponent = 0; exponent < 255; ++exponent) {
    for (std::uint32_t m = 0; m < 0x800000u; m += 19997) expectSameAsGlibc(exponent << 23 | m);
    for (int bit = 0; bit < 23; ++bit) {
      expectSameAsGlibc(exponent << 23 | 1u << bit);
      expectSameAsGlibc(exponent << 23 | ((1u << bit) - 1));
    }
    expectSameAsGlibc(exponent << 23 | 0x7fffffu);
  }
}

TEST(ExactDecimal, TheExtremes) {
  for (float f : {std::numeric_limits<float>::denorm_min(), std::numeric_limits<float>::min(),
                  std::numeric_limits<float>::max(), 0.1f, 1.0f, 9999999.5f, 16777216.0f}) {
    expectSameAsGlibc(std::bit_cast<std::uint32_t>(f));
  }
  EXPECT_EQ(exactDecimal(0.0f).digits, std::string(121, '0'));
}

}  // namespace
}  // namespace vortaki
