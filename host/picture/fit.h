// How the picture fills a window or a screen: by the largest whole factor
// when that fills most of it, otherwise at the largest size of the
// picture's own shape that fits, drawn sharp (sharp_scaler.h); centred on
// black either way. The window and the web page both place it by this rule.
#pragma once

#include "host/picture/overlay.h"

namespace vortaki {

// A whole factor is kept when it is at least this share of the exact fit:
// 2x on a 1080p screen (89 %), not 1x on a 768-line one (62 %).
inline constexpr double kWholeFactorShare = 0.85;

struct Fit {
  PictureRect rect;  // where the picture goes, in the target's pixels
  int scale = 1;     // the whole factor, or 0: the sharp scaler's size
  // A fixed scale was asked for that the target has no room for: `scale` is
  // the largest that fits.
  bool reduced = false;
};

// The fit of a picture of 640 x height in a target of w x h. `fixedScale` 0
// follows the rule above; N > 0 asks for N x, or the largest whole factor
// that fits when N does not (1x at least, centred, cut at the edges in a
// target smaller than the picture).
Fit fitPicture(int w, int h, int height, int fixedScale = 0);

}  // namespace vortaki
