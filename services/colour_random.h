// The 24-bit linear congruential generator behind every alien colour.
#pragma once

#include <cstdint>

namespace vortaki {

class ColourRandom {
 public:
  static constexpr std::uint32_t kStartState = 327680;  // 0x50000

  float next();
  void reseed(float x);

  std::uint32_t state() const { return state_; }
  void setState(std::uint32_t s) { state_ = s & 0xFFFFFF; }

 private:
  std::uint32_t state_ = kStartState;
};

}  // namespace vortaki
