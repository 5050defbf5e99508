// One row of attributes into 32-bit colours, enlarged by a whole factor:
// each pixel becomes `scale` x `scale` pixels of the output. The output's
// `scale` rows start `pitch` bytes apart, so the rows are written straight
// into a window surface or a texture, with no picture in between.
#pragma once

#include <cstddef>
#include <cstdint>

#include "host/picture/colours.h"

namespace vortaki {

// Any scale of 1 or more; only the low four bits of an attribute count.
// Sixteen pixels at a time where the CPU has SSSE3 and the scale is 1..4,
// thirty-two at 1x where it has AVX2.
void convertRow(const std::uint8_t* attributes, int count, const ColourTable& colours, int scale, std::uint32_t* out,
                std::ptrdiff_t pitch);

// The same, one pixel at a time: what the fast version must give, bit for bit.
void convertRowPlain(const std::uint8_t* attributes, int count, const ColourTable& colours, int scale,
                     std::uint32_t* out, std::ptrdiff_t pitch);

}  // namespace vortaki
