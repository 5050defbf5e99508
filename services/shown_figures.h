// The figures the screen shows: every image of a store that stands for a
// figure (the aliens' faces) put with Xor, and the figures the game notes by
// a key of its own (the cannon), kept as the drawing changes the picture so
// that each copy of a frame tells where they stand. Nothing here draws or
// costs time: the picture and the game's run are the same without it.
#pragma once

#include <cstdint>
#include <vector>

#include "seam/frame.h"

namespace vortaki {

class ShownFigures {
 public:
  // An Xor put of image `store` at its box: a second one at the same place
  // takes the image away again, any other shows one more.
  void toggle(std::uint32_t store, const Figure& figure);
  // The game's own figure `key` now stands as `figure`, wherever it stood
  // before; colour 0 (erased) takes it away.
  void note(std::uint32_t key, const Figure& figure);
  // A fill of [x0, x1] x [y0, y1]: the figures whose middle it paints over are gone.
  void paintedOver(int x0, int y0, int x1, int y1);
  // Pixel rows [0, windowEnd) moved up by `dy`, the top ones off the screen:
  // the figures whose middle lies in them move along, or are gone with them.
  void scrolled(int windowEnd, int dy);
  void clear() { shown_.clear(); }
  void copyTo(FigureList& out) const;

 private:
  struct Shown {
    std::uint64_t key;  // a store's id, or a noted key above every id
    Figure figure;
  };
  void add(std::uint64_t key, const Figure& figure);
  std::vector<Shown> shown_;
};

}  // namespace vortaki
