// The picture's colours and its place in the window.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "host/window/window_video.h"

namespace vortaki {
namespace {

TEST(WindowVideo, DacLevelsShowRoundedToEightBits) {
  std::array<Rgb6, 16> palette{};
  palette[1] = {63, 0, 32};  // 32 x 255 / 63 = 129.5...
  palette[2] = {1, 62, 21};  // 4.05, 250.95, 85
  const std::array<std::uint32_t, 16> argb = argbPalette(palette);
  EXPECT_EQ(argb[0], 0xFF000000u);
  // Truncating instead of rounding would give 0x81 for the blue level 32 (129.5) here, and 0xFA
  // for the green 62 (250.95) below.
  EXPECT_EQ(argb[1], 0xFFFF0082u);
  EXPECT_EQ(argb[2], 0xFF04FB55u);
}

TEST(WindowVideo, EveryAttributeOfARowGoesThroughThePalette) {
  std::array<std::uint32_t, 16> colours{};
  // The low byte is 3 x i, so the sixteen colours all differ and a wrong index cannot pass.
  for (std::uint32_t i = 0; i < 16; ++i) colours[i] = 0xFF000000u | (i * 0x10203u) | (i << 20);
  std::array<std::uint8_t, kScreenWidth> row{};
  // 7 shares no factor with 16, so every 16 pixels in step hold all sixteen attributes; x / 16
  // shifts the order from one group to the next.
  for (int x = 0; x < kScreenWidth; ++x) row[x] = static_cast<std::uint8_t>((x * 7 + x / 16) % 16);
  // Unmasked, 0xF3 would index entry 243 of 16; masked it is 3.
  row[5] = 0xF3;  // only the low four bits are an attribute
  std::array<std::uint32_t, kScreenWidth> out{};
  attributeRowToArgb(row.data(), colours, out.data());
  for (int x = 0; x < kScreenWidth; ++x) ASSERT_EQ(out[x], colours[row[x] & 15]) << "x = " << x;
}

TEST(WindowVideo, LargestWholeScaleCentredOnBlack) {
  struct Case {
    int w, h, height;
    Placement expected;
  } cases[] = {
      {640, 480, 480, {1, 0, 0}},   {1280, 960, 480, {2, 0, 0}},  {1024, 768, 480, {1, 192, 144}},
      {1920, 1080, 480, {2, 320, 60}}, {1280, 960, 400, {2, 0, 80}}, {1920, 1200, 400, {3, 0, 0}},
      {600, 400, 480, {1, -20, -40}},  // smaller than the picture: scale 1, cut at the edges
  };
  for (const Case& c : cases) {
    // For 1920 x 1080 the width allows 3 and the height 2, so the scale is 2, leaving (1920 -
    // 1280) / 2 = 320 and (1080 - 960) / 2 = 60.
    const Placement p = placePicture(c.w, c.h, c.height);
    EXPECT_EQ(p.scale, c.expected.scale) << c.w << "x" << c.h;
    EXPECT_EQ(p.x, c.expected.x) << c.w << "x" << c.h;
    EXPECT_EQ(p.y, c.expected.y) << c.w << "x" << c.h;
  }
}

}  // namespace
}  // namespace vortaki
