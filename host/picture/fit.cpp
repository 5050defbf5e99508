#include "host/picture/fit.h"

#include <algorithm>
#include <cstdint>

namespace vortaki {

namespace {

Fit whole(int w, int h, int height, int scale) {
  const int pw = kScreenWidth * scale, ph = height * scale;
  return {{(w - pw) / 2, (h - ph) / 2, pw, ph}, scale};
}

}  // namespace

Fit fitPicture(int w, int h, int height, int fixedScale) {
  w = std::max(w, 1);
  h = std::max(h, 1);
  height = std::max(height, 1);
  const int largest = std::min(w / kScreenWidth, h / height);
  if (fixedScale > 0) {
    Fit fit = whole(w, h, height, std::max(std::min(fixedScale, largest), 1));
    fit.reduced = fit.scale < fixedScale;
    return fit;
  }
  // The exact fit's size: the full width or the full height, whichever the
  // picture's shape meets first (in 64 bits: any target size is safe).
  const bool byWidth = static_cast<std::int64_t>(w) * height <= static_cast<std::int64_t>(h) * kScreenWidth;
  const double exact = byWidth ? static_cast<double>(w) / kScreenWidth : static_cast<double>(h) / height;
  if (largest >= 1 && largest >= kWholeFactorShare * exact) return whole(w, h, height, largest);
  int pw = w, ph = h;
  if (byWidth) {
    ph = static_cast<int>((static_cast<std::int64_t>(w) * height + kScreenWidth / 2) / kScreenWidth);
  } else {
    pw = static_cast<int>((static_cast<std::int64_t>(h) * kScreenWidth + height / 2) / height);
  }
  pw = std::clamp(pw, 1, w);
  ph = std::clamp(ph, 1, h);
  return {{(w - pw) / 2, (h - ph) / 2, pw, ph}, 0};
}

}  // namespace vortaki
