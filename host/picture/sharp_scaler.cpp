#include "host/picture/sharp_scaler.h"

#include <algorithm>
#include <cmath>

namespace vortaki {

namespace {

// The whole factor the picture is enlarged by before it is brought down:
// the next one above the size asked for (1 when that is smaller than the picture).
int enlargement(int extent, int size) { return extent / size + 1; }

// Per byte: a + (b - a) x weight / 256, rounded. Any byte order.
std::uint32_t blend(std::uint32_t a, std::uint32_t b, std::uint32_t weight) {
  if (weight == 0 || a == b) return a;
  const std::uint32_t keep = 256 - weight;
  const std::uint32_t even = ((a & 0x00FF00FFu) * keep + (b & 0x00FF00FFu) * weight + 0x00800080u) >> 8 & 0x00FF00FFu;
  const std::uint32_t odd = (((a >> 8) & 0x00FF00FFu) * keep + ((b >> 8) & 0x00FF00FFu) * weight + 0x00800080u) & 0xFF00FF00u;
  return even | odd;
}

// The taps of `extent` output pixels over `size` picture pixels enlarged by
// k: output pixel t's centre lies at u = (t + 1/2) x size k / extent - 1/2
// in the enlarged picture, between its pixels floor(u) and floor(u) + 1.
template <typename Tap>
void taps(int extent, int size, std::vector<Tap>& out) {
  const int k = enlargement(extent, size);
  const std::int64_t enlarged = static_cast<std::int64_t>(size) * k;
  out.resize(static_cast<std::size_t>(extent));
  for (int t = 0; t < extent; ++t) {
    // u in 1/256: ((2t + 1) x enlarged x 128) / extent - 128, floored.
    std::int64_t u = (2 * static_cast<std::int64_t>(t) + 1) * enlarged * 128 / extent - 128;
    u = std::max<std::int64_t>(u, 0);
    const std::int64_t i = u >> 8;
    const std::int64_t next = std::min(i + 1, enlarged - 1);
    Tap& tap = out[static_cast<std::size_t>(t)];
    tap.a = static_cast<int>(std::min(i, enlarged - 1) / k);
    tap.b = static_cast<int>(next / k);
    tap.weight = tap.a == tap.b ? 0 : static_cast<std::uint32_t>(u & 255);
  }
}

}  // namespace

void SharpScaler::mapTo(const PictureRect& at, int height) {
  if (at.w == mapped_.w && at.h == mapped_.h && height == mappedHeight_) return;
  taps(at.w, kScreenWidth, columns_);
  taps(at.h, height, rows_);
  mapped_ = at;
  mappedHeight_ = height;
}

void SharpScaler::blendRow(const Picture& picture, int row, int x0, int x1, std::vector<std::uint32_t>& line) const {
  const std::uint8_t* attributes = picture.attributes + static_cast<std::ptrdiff_t>(row) * kScreenWidth;
  line.resize(columns_.size());
  for (int x = x0; x < x1; ++x) {
    const Tap& tap = columns_[static_cast<std::size_t>(x)];
    const std::uint32_t a = picture.colours[attributes[tap.a] & 15u];
    line[static_cast<std::size_t>(x)] = tap.weight == 0 ? a : blend(a, picture.colours[attributes[tap.b] & 15u], tap.weight);
  }
}

Band SharpScaler::draw(const Picture& picture, const PixelRows& target, const PictureRect& at, int first, int last) {
  if (at.w <= 0 || at.h <= 0 || picture.height <= 0) return {};
  mapTo(at, picture.height);
  first = std::max(first, 0);
  last = std::min(last, picture.height);
  // The output's columns and rows inside the target, relative to `at`.
  const int x0 = std::max(-at.x, 0), x1 = std::min(at.w, target.width - at.x);
  const int y0 = std::max(-at.y, 0), y1 = std::min(at.h, target.height - at.y);
  int upperRow = -1, lowerRow = -1;
  Band band{};
  for (int y = y0; y < y1; ++y) {
    const Tap& tap = rows_[static_cast<std::size_t>(y)];
    const bool shows = (tap.a >= first && tap.a < last) || (tap.b >= first && tap.b < last);
    if (!shows || x0 >= x1) continue;
    // Rows come in order: a row's lower line is often the next one's upper.
    if (tap.a != upperRow) {
      if (tap.a == lowerRow) std::swap(upper_, lower_), std::swap(upperRow, lowerRow);
      else blendRow(picture, tap.a, x0, x1, upper_), upperRow = tap.a;
    }
    std::uint32_t* out = target.row(at.y + y) + at.x;
    if (tap.weight == 0) {
      std::copy(upper_.begin() + x0, upper_.begin() + x1, out + x0);
    } else {
      if (tap.b != lowerRow) blendRow(picture, tap.b, x0, x1, lower_), lowerRow = tap.b;
      for (int x = x0; x < x1; ++x) {
        out[x] = blend(upper_[static_cast<std::size_t>(x)], lower_[static_cast<std::size_t>(x)], tap.weight);
      }
    }
    if (band.height == 0) band.y = at.y + y;
    band.height = at.y + y + 1 - band.y;
  }
  return band;
}

void drawSharpPlain(const Picture& picture, const PixelRows& target, const PictureRect& at) {
  const int kx = enlargement(at.w, kScreenWidth), ky = enlargement(at.h, picture.height);
  const int bigW = kScreenWidth * kx, bigH = picture.height * ky;
  std::vector<std::uint32_t> big(static_cast<std::size_t>(bigW) * bigH);
  for (int y = 0; y < bigH; ++y) {
    for (int x = 0; x < bigW; ++x) {
      const int a = picture.attributes[static_cast<std::size_t>(y / ky) * kScreenWidth + x / kx] & 15;
      big[static_cast<std::size_t>(y) * bigW + x] = picture.colours[a];
    }
  }
  // Where output pixel t's centre falls in the enlarged picture, in 1/256
  // of its pixels: (t + 1/2) x enlarged / extent - 1/2 (the quotient is
  // exact enough in a double for floor to be right at these sizes).
  const auto tap = [](int t, int extent, int enlarged, int& i, int& next, std::uint32_t& weight) {
    const double u = std::max(std::floor((2.0 * t + 1) * enlarged * 128 / extent) - 128, 0.0);
    i = std::min(static_cast<int>(u / 256), enlarged - 1);
    next = std::min(i + 1, enlarged - 1);
    weight = static_cast<std::uint32_t>(std::fmod(u, 256.0));
  };
  const auto mix = [](std::uint32_t a, std::uint32_t b, std::uint32_t weight) {
    std::uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
      const std::uint32_t ca = a >> shift & 255, cb = b >> shift & 255;
      out |= ((ca * (256 - weight) + cb * weight + 128) >> 8) << shift;
    }
    return out;
  };
  for (int y = 0; y < at.h; ++y) {
    if (at.y + y < 0 || at.y + y >= target.height) continue;
    int iy, ny;
    std::uint32_t wy;
    tap(y, at.h, bigH, iy, ny, wy);
    for (int x = 0; x < at.w; ++x) {
      if (at.x + x < 0 || at.x + x >= target.width) continue;
      int ix, nx;
      std::uint32_t wx;
      tap(x, at.w, bigW, ix, nx, wx);
      const auto px = [&](int row, int column) { return big[static_cast<std::size_t>(row) * bigW + column]; };
      const std::uint32_t upper = mix(px(iy, ix), px(iy, nx), wx);
      const std::uint32_t lower = mix(px(ny, ix), px(ny, nx), wx);
      target.row(at.y + y)[at.x + x] = mix(upper, lower, wy);
    }
  }
}

void drawFitted(const Picture& picture, const PixelRows& target, const Fit& fit, SharpScaler& scaler) {
  const PictureRect& at = fit.rect;
  Band band;
  if (fit.scale > 0) {
    band = drawPictureRows(picture, target, Placement{fit.scale, at.x, at.y}, 0, picture.height);
  } else {
    band = scaler.draw(picture, target, at);
  }
  const int left = std::clamp(at.x, 0, target.width);
  const int right = std::clamp(at.x + at.w, left, target.width);
  for (int y = 0; y < target.height; ++y) {
    std::uint32_t* row = target.row(y);
    if (y < band.y || y >= band.y + band.height) {
      std::fill(row, row + target.width, kOpaqueBlack);
    } else {
      std::fill(row, row + left, kOpaqueBlack);
      std::fill(row + right, row + target.width, kOpaqueBlack);
    }
  }
}

}  // namespace vortaki
