// What a host shows over the game's picture and never in it: its messages,
// marks and hints. The layer has the picture's own coordinates (640 x 480,
// or 640 x 400 for the text page) and is composed over the picture only when
// a host presents it, after the picture is converted and scaled; the game's
// frame, its screenshots, recordings and replays never see it.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "host/picture/picture.h"

namespace vortaki {

enum class Ink : std::uint8_t {
  None,   // transparent: the picture shows through
  Black,
  White,
};

// An ink's colour. Black and white read the same in XRGB8888 and in RGBA bytes.
std::uint32_t inkColour(Ink ink);

class Overlay {
 public:
  explicit Overlay(int height = kScreenHeight);

  int height() const { return height_; }
  // A picture of another height (the text page): the layer follows it, empty.
  void setHeight(int height);

  // Everything transparent again; costs only the area inked since the last clear.
  void clear();
  bool empty() const { return inked_.empty(); }

  // Pixels outside the layer are left out.
  void put(int x, int y, Ink ink);
  void fill(int x, int y, int w, int h, Ink ink);
  // `text` in the game's 8 x 16 font, from its top left corner: the glyphs'
  // pixels in `ink`, the rest of each cell untouched. UTF-8; the arrows
  // U+2190 and U+2192 have glyphs of their own, other characters outside
  // 32..126 are blank cells. Returns the x just past the last cell.
  int text(int x, int y, std::string_view text, Ink ink = Ink::White);
  // The width `text` takes, in pixels.
  static int textWidth(std::string_view text);

  Ink at(int x, int y) const;

  // Moves with every change: a host that keeps a copy (a texture) knows
  // when to make it again.
  std::uint64_t version() const { return version_; }

  // The smallest rectangle holding every pixel inked since the last clear
  // (a None put inside it counts too): all that composing needs to visit.
  struct Area {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // [x0, x1) x [y0, y1)
    bool empty() const { return x0 >= x1 || y0 >= y1; }
  };
  const Area& inked() const { return inked_; }

 private:
  void grow(int x0, int y0, int x1, int y1);

  int height_;
  std::vector<Ink> inks_;
  Area inked_;
  std::uint64_t version_ = 0;
};

// Where the picture lies in the target, in target pixels: the whole-factor
// placement or the sharp fit's rectangle, partly outside the target or not.
struct PictureRect {
  int x = 0, y = 0, w = kScreenWidth, h = kScreenHeight;
};
PictureRect rectOf(const Placement& placement, int pictureHeight);

// Paints the overlay's inked pixels over the picture drawn at `at`: each
// target pixel takes the ink of the layer pixel it shows (nearest), and a
// target pixel under None keeps the picture. Returns the band of target
// rows written, for a host that updates only those.
Band composeOverlay(const Overlay& overlay, const PixelRows& target, const PictureRect& at);

// Every inked pixel of `top` put into `under` over what is there: one layer
// drawn over another (a host's messages over the colour marks).
void inkOver(Overlay& under, const Overlay& top);

}  // namespace vortaki
