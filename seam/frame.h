// One picture as the player sees it: the screen's mode, its attributes and
// the palette they are seen through, copied at a step boundary of the game.
#pragma once

#include <array>
#include <cstdint>

namespace vortaki {

enum class ScreenMode {
  Text,             // the host's text state before the game's first mode switch
  Graphics640x480,  // VGA mode 12h: 640 x 480, 16 attributes through the palette
  Text80x25,        // 80 x 25 character cells, light grey on black
};

inline constexpr int kScreenWidth = 640;
inline constexpr int kScreenHeight = 480;
inline constexpr int kTextColumns = 80;
inline constexpr int kTextRows80x25 = 25;

// A palette entry: red, green, blue levels of the 6-bit VGA DAC, 0..63 each.
struct Rgb6 {
  std::uint8_t r = 0, g = 0, b = 0;
  friend bool operator==(const Rgb6&, const Rgb6&) = default;
};

// One of the game's figures where the picture shows it, as the game drew it:
// an alien's 41 x 41 image or the cannon's muzzle, with the palette colour it
// shows. A host's aids mark the figures from this, never from the pixels.
struct Figure {
  std::int16_t x = 0, y = 0, w = 0, h = 0;  // the box, top left and size
  std::uint8_t colour = 0;
  int centreX() const { return x + w / 2; }
  int centreY() const { return y + h / 2; }
  friend bool operator==(const Figure&, const Figure&) = default;
};

// The figures a picture shows, oldest first. The game never shows more than
// a full grid, the cannon and a flight, or a victory's rising aliens.
inline constexpr int kMaxFigures = 160;
struct FigureList {
  std::array<Figure, kMaxFigures> items{};
  int count = 0;
  const Figure* begin() const { return items.data(); }
  const Figure* end() const { return items.data() + count; }
};

struct Frame {
  ScreenMode mode = ScreenMode::Text;
  std::array<std::uint8_t, kScreenWidth * kScreenHeight> pixels{};  // attributes, row-major
  std::array<Rgb6, 16> palette{};
  std::array<char, kTextColumns * kTextRows80x25> text{};            // Text80x25 cells, row-major
  // The screen's change counters when the frame was taken: the first moves
  // with the mode, a pixel or a text cell, the second with a palette entry.
  std::uint64_t pixelsVersion = 0, paletteVersion = 0;
  // Not part of the picture itself: where it shows the game's figures.
  FigureList figures;
  std::uint64_t version() const { return pixelsVersion + paletteVersion; }
};

// Whether two pictures look the same to the player: same mode, palette and
// what that mode shows.
inline bool samePicture(const Frame& a, const Frame& b) {
  if (a.mode != b.mode || a.palette != b.palette) return false;
  switch (a.mode) {
    case ScreenMode::Graphics640x480: return a.pixels == b.pixels;
    case ScreenMode::Text80x25: return a.text == b.text;
    case ScreenMode::Text: return true;
  }
  return false;
}

}  // namespace vortaki
