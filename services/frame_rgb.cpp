// Renders a frame to 8-bit RGB for the window and for the replay's pictures.
#include "services/frame_rgb.h"

#include <array>

#include "services/font.h"
#include "services/screen.h"

namespace vortaki {

namespace {

// Turns a frame into packed RGB, three bytes a pixel: frameToRgb sizes and blackens the caller's
// buffer, then one helper per screen mode fills it through raw pointers, relying on that size.
constexpr int kTextScreenHeight = kTextRows80x25 * kGlyphHeight;  // 400

void graphicsToRgb(const Frame& f, std::vector<std::uint8_t>& rgb) {
  std::array<std::array<std::uint8_t, 3>, 16> colours{};
  for (int a = 0; a < 16; ++a) {
    const Rgb6 c = f.palette[a];
    colours[a] = {dacLevelTo8Bit(c.r), dacLevelTo8Bit(c.g), dacLevelTo8Bit(c.b)};
  }
  std::uint8_t* out = rgb.data();
  for (const std::uint8_t attribute : f.pixels) {
    // The mask keeps the index inside the 16 entries: 0x1F reads entry 15.
    const auto& c = colours[attribute & 0x0F];
    *out++ = c[0];
    *out++ = c[1];
    *out++ = c[2];
  }
}

void textToRgb(const Frame& f, std::vector<std::uint8_t>& rgb) {
  // Text ink ignores the frame's own palette, so palette changes do not tint it.
  const Rgb6 grey = Screen::defaultColour(7);
  const std::uint8_t ink[3] = {dacLevelTo8Bit(grey.r), dacLevelTo8Bit(grey.g), dacLevelTo8Bit(grey.b)};
  for (int row = 0; row < kTextRows80x25; ++row) {
    for (int column = 0; column < kTextColumns; ++column) {
      const std::uint8_t* glyph = glyphFor(f.text[static_cast<std::size_t>(row) * kTextColumns + column]);
      // A skipped cell stays black because the buffer arrives zeroed.
      if (glyph == nullptr) continue;
      for (int y = 0; y < kGlyphHeight; ++y) {
        // Row 1, column 2, y 3 starts at byte (19 x 640 + 16) x 3 = 36528.
        std::uint8_t* out =
            rgb.data() + (static_cast<std::size_t>(row * kGlyphHeight + y) * kScreenWidth + column * kGlyphWidth) * 3;
        for (int x = 0; x < kGlyphWidth; ++x, out += 3) {
          if (glyph[y] & (0x80 >> x)) {
            out[0] = ink[0];
            out[1] = ink[1];
            out[2] = ink[2];
          }
        }
      }
    }
  }
}

}  // namespace

void frameToRgb(const Frame& f, std::vector<std::uint8_t>& rgb, int& width, int& height) {
  width = kScreenWidth;
  height = f.mode == ScreenMode::Graphics640x480 ? kScreenHeight : kTextScreenHeight;
  // Clears a reused vector too; otherwise the previous picture would show through wherever text
  // leaves pixels unwritten.
  rgb.assign(static_cast<std::size_t>(width) * height * 3, 0);
  if (f.mode == ScreenMode::Graphics640x480) {
    graphicsToRgb(f, rgb);
  } else if (f.mode == ScreenMode::Text80x25) {
    textToRgb(f, rgb);
  }
}

}  // namespace vortaki
