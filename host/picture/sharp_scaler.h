// The picture at a size that is no whole factor of it, kept sharp: enlarged
// by the next whole factor with nearest pixels, then brought down to the
// size with linear filtering. Every picture pixel keeps nearly the same size
// and only the seams between pixels are blended, where a plain linear scale
// would blur them all and nearest pixels alone would draw some a pixel wider.
#pragma once

#include <climits>
#include <cstdint>
#include <vector>

#include "host/picture/fit.h"
#include "host/picture/picture.h"

namespace vortaki {

class SharpScaler {
 public:
  // Draws what picture rows [first, last) show into `target` at `at` (clipped
  // to the target), without the enlarged picture ever being in memory.
  // Returns the band of target rows written.
  Band draw(const Picture& picture, const PixelRows& target, const PictureRect& at, int first = 0, int last = INT_MAX);

 private:
  // One output pixel's two neighbours in the enlarged picture, as picture
  // pixels, and the second one's share in 1/256.
  struct Tap {
    int a = 0, b = 0;
    std::uint32_t weight = 0;
  };
  void mapTo(const PictureRect& at, int height);
  // Source row `row` blended across into `line`, for output columns [x0, x1).
  void blendRow(const Picture& picture, int row, int x0, int x1, std::vector<std::uint32_t>& line) const;

  std::vector<Tap> columns_, rows_;
  PictureRect mapped_{0, 0, 0, 0};
  int mappedHeight_ = 0;
  std::vector<std::uint32_t> upper_, lower_;  // the blended lines of the two source rows in use
};

// The rule step by step, with the enlarged picture in memory and the taps in
// floating point: what SharpScaler::draw must give, bit for bit.
void drawSharpPlain(const Picture& picture, const PixelRows& target, const PictureRect& at);

// The picture by its fit (whole factor or sharp), black all around it.
void drawFitted(const Picture& picture, const PixelRows& target, const Fit& fit, SharpScaler& scaler);

}  // namespace vortaki
