// The graphics screen: mode switches, the palette, and the drawing
// primitives of VGA mode 12h with their exact pixel rules (line stepping
// and outcode clipping, the midpoint circle, the row-by-row flood fill),
// image capture and the five raster operations of an image put.
#include "services/screen.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "seam/pacing_costs.h"
#include "services/changing_writes.h"
#include "services/game_error.h"
#include "services/rounding.h"

namespace vortaki {

namespace {

constexpr int kMaxX = kScreenWidth - 1;
constexpr int kMaxY = kScreenHeight - 1;
constexpr std::size_t kPixelCount = static_cast<std::size_t>(kScreenWidth) * kScreenHeight;

constexpr std::array<Rgb6, 16> kDefaultPalette = {{
    {0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},  {42, 0, 0},   {42, 0, 42},
    {42, 21, 0},  {42, 42, 42}, {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
    {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63},
}};

[[noreturn]] void illegalFunctionCall() { throw GameError(kIllegalFunctionCall); }

// A coordinate as the machine takes it: a 32-bit float rounded halves to
// even, held in the 16-bit range so no later arithmetic can overflow.
int toCoord(float v) {
  if (std::isnan(v)) return 0;
  const double d = std::clamp(static_cast<double>(v), -32768.0, 32767.0);
  return static_cast<int>(roundHalfEven(d));
}

// Attributes are 4 bits wide; the game passes nothing else.
std::uint8_t attr(int colour) { return static_cast<std::uint8_t>(colour & 0x0F); }

bool onScreen(int x, int y) { return x >= 0 && x <= kMaxX && y >= 0 && y <= kMaxY; }

int outcode(int x, int y) {
  int code = 0;
  if (x < 0) code |= 1;
  if (x > kMaxX) code |= 2;
  if (y < 0) code |= 4;
  if (y > kMaxY) code |= 8;
  return code;
}

// num / den rounded to the nearest integer, halves away from zero.
std::int64_t divRoundAway(std::int64_t num, std::int64_t den) {
  if (den < 0) {
    num = -num;
    den = -den;
  }
  const std::int64_t mag = (2 * (num < 0 ? -num : num) + den) / (2 * den);
  return num < 0 ? -mag : mag;
}

// Cuts the segment to the screen by outcodes; false when nothing is visible.
bool clipSegment(int& x1, int& y1, int& x2, int& y2) {
  // Every cut moves an endpoint onto an edge; a handful always suffices.
  for (int guard = 0; guard < 16; ++guard) {
    const int c1 = outcode(x1, y1);
    const int c2 = outcode(x2, y2);
    if ((c1 | c2) == 0) return true;
    if ((c1 & c2) != 0) return false;
    const bool first = c1 != 0;
    int& mx = first ? x1 : x2;
    int& my = first ? y1 : y2;
    const int ox = first ? x2 : x1;
    const int oy = first ? y2 : y1;
    const int code = first ? c1 : c2;
    if (code & 3) {
      const int edge = (code & 1) ? 0 : kMaxX;
      my = static_cast<int>(my + divRoundAway(static_cast<std::int64_t>(edge - mx) * (oy - my), ox - mx));
      mx = edge;
    } else {
      const int edge = (code & 4) ? 0 : kMaxY;
      mx = static_cast<int>(mx + divRoundAway(static_cast<std::int64_t>(edge - my) * (ox - mx), oy - my));
      my = edge;
    }
  }
  return false;
}

// Rasterises a segment whose endpoints lie on the screen; returns the pixels
// set, and notes in `changed` whether any of them held another colour.
// The error term starts at 4dy - dx, so a line steps to the next row a quarter
// pixel early.
int rasterise(std::uint8_t* pixels, int x1, int y1, int x2, int y2, std::uint8_t c, bool& changed) {
  if (x1 > x2) {
    std::swap(x1, x2);
    std::swap(y1, y2);
  }
  const int dx = x2 - x1;
  const int dy = std::abs(y2 - y1);
  const int sy = y2 >= y1 ? 1 : -1;
  auto set = [&](int x, int y) {
    std::uint8_t& p = pixels[static_cast<std::size_t>(y) * kScreenWidth + x];
    changed |= p != c;
    p = c;
  };
  int x = x1, y = y1;
  if (dx == 0) {
    for (int i = 0; i <= dy; ++i, y += sy) set(x, y);
    return dy + 1;
  }
  if (dy < dx) {
    int e = 4 * dy - dx;
    for (int i = 0; i <= dx; ++i) {
      set(x, y);
      if (e < 0) {
        e += 4 * dy;
      } else {
        e += 4 * (dy - dx);
        y += sy;
      }
      ++x;
    }
    return dx + 1;
  }
  int e = 4 * dx - dy;
  for (int i = 0; i <= dy; ++i) {
    set(x, y);
    if (e < 0) {
      e += 4 * dx;
    } else {
      e += 4 * (dx - dy);
      ++x;
    }
    y += sy;
  }
  return dy + 1;
}

int clippedLine(std::uint8_t* pixels, int x1, int y1, int x2, int y2, std::uint8_t c, bool& changed) {
  if (!clipSegment(x1, y1, x2, y2)) return 0;
  return rasterise(pixels, x1, y1, x2, y2, c, changed);
}

// Sixteen and eight pixels as one value (the compiler's vector types: SSE2
// here, SIMD128 in the browser); each operation works on every byte alone.
using Pixels16 = std::uint8_t __attribute__((vector_size(16)));
using Pixels8 = std::uint8_t __attribute__((vector_size(8)));

// Combines one row of `w` >= sizeof(Chunk) image pixels with the screen's:
// whole chunks from the left, then one chunk ending at the row's end, which
// may overlap the one before. That last chunk is read before anything is
// written, so the pixels in the overlap get op(old screen, image) both times.
// ORs into `changed` what differs.
template <typename Chunk, typename Op>
void blendRow(std::uint8_t* row, const std::uint8_t* src, int w, Chunk& changed, Op op) {
  constexpr int n = sizeof(Chunk);
  Chunk lastS, lastM;
  std::memcpy(&lastS, row + w - n, n);
  std::memcpy(&lastM, src + w - n, n);
  for (int i = 0; i + n < w; i += n) {
    Chunk s, m;
    std::memcpy(&s, row + i, n);
    std::memcpy(&m, src + i, n);
    const Chunk r = op(s, m);
    changed |= r ^ s;
    std::memcpy(row + i, &r, n);
  }
  const Chunk r = op(lastS, lastM);
  changed |= r ^ lastS;
  std::memcpy(row + w - n, &r, n);
}

template <typename Chunk>
bool anySet(const Chunk& c) {
  std::uint64_t words[sizeof(Chunk) / 8];
  std::memcpy(words, &c, sizeof c);
  for (const std::uint64_t w : words) {
    if (w != 0) return true;
  }
  return false;
}

template <typename Chunk, typename Op>
bool blendRows(std::uint8_t* screen, const std::uint8_t* image, int x, int y, int w, int h, Op op) {
  Chunk changed{};
  for (int j = 0; j < h; ++j) {
    blendRow(screen + static_cast<std::size_t>(y + j) * kScreenWidth + x, image + static_cast<std::size_t>(j) * w, w,
             changed, op);
  }
  return anySet(changed);
}

// Combines an image with the screen, sixteen or eight pixels at a time; the
// operation is chosen once per put. True when a pixel changed.
template <typename Op>
bool blend(std::uint8_t* screen, const std::uint8_t* image, int x, int y, int w, int h, Op op) {
  if (w >= 16) return blendRows<Pixels16>(screen, image, x, y, w, h, op);
  if (w >= 8) return blendRows<Pixels8>(screen, image, x, y, w, h, op);
  std::uint8_t changed = 0;
  for (int j = 0; j < h; ++j) {
    std::uint8_t* row = screen + static_cast<std::size_t>(y + j) * kScreenWidth + x;
    const std::uint8_t* src = image + static_cast<std::size_t>(j) * w;
    for (int i = 0; i < w; ++i) {
      const auto r = static_cast<std::uint8_t>(op(row[i], src[i]));
      changed = static_cast<std::uint8_t>(changed | (r ^ row[i]));
      row[i] = r;
    }
  }
  return changed != 0;
}

}  // namespace

Screen::Screen(Host& host) : host_(host) {
  palette_ = kDefaultPalette;
  text_.fill(' ');
  cursor_.colour = 7;  // the host's text state, light grey on black
}

Rgb6 Screen::defaultColour(int attribute) { return kDefaultPalette[attribute & 0x0F]; }

void Screen::setMode(ScreenMode mode) {
  Nanos cost = pacing::kServiceCall;
  if (mode != mode_) {
    mode_ = mode;
    pixels_.fill(0);
    text_.fill(' ');
    pixelsVersion_.bump();
    if (palette_ != kDefaultPalette) paletteVersion_.bump();
    palette_ = kDefaultPalette;
    cursor_ = TextCursor{1, 1, mode == ScreenMode::Graphics640x480 ? 15 : 7};
    figures_.clear();
    noteDrawing();
    cost += 16 * pacing::kPaletteEntry + static_cast<Nanos>(kPixelCount) * pacing::kPixelFill;
  }
  host_.spend(cost);
}

void Screen::clearScreen() {
  Nanos cleared = 0;
  bool changed = false;
  if (mode_ == ScreenMode::Graphics640x480) {
    changed = fillChanged(pixels_.data(), 0, kPixelCount);
    cleared = static_cast<Nanos>(kPixelCount);
    figures_.clear();
  } else {
    changed = fillChanged(reinterpret_cast<std::uint8_t*>(text_.data()), ' ', text_.size());
    cleared = static_cast<Nanos>(text_.size());
  }
  if (changed) pixelsVersion_.bump();
  cursor_.row = 1;
  cursor_.column = 1;
  noteDrawing();
  host_.spend(pacing::kServiceCall + cleared * pacing::kPixelFill);
}

void Screen::setPaletteEntry(int attribute, ColourValue value) {
  host_.spend(pacing::kServiceCall);
  if (attribute < 0 || attribute > 15) illegalFunctionCall();
  if (value == -1) return;
  // Three 6-bit DAC levels in the three low bytes, nothing else.
  if ((static_cast<std::uint32_t>(value) & ~0x003F3F3Fu) != 0) illegalFunctionCall();
  const Rgb6 colour{static_cast<std::uint8_t>(value & 0xFF), static_cast<std::uint8_t>((value >> 8) & 0xFF),
                    static_cast<std::uint8_t>((value >> 16) & 0xFF)};
  if (palette_[attribute] != colour) paletteVersion_.bump();
  palette_[attribute] = colour;
  noteDrawing();
  host_.spend(pacing::kPaletteEntry);
}

void Screen::restorePalette() {
  if (palette_ != kDefaultPalette) paletteVersion_.bump();
  palette_ = kDefaultPalette;
  noteDrawing();
  host_.spend(pacing::kServiceCall + 16 * pacing::kPaletteEntry);
}

void Screen::setPixel(float x, float y, int colour) {
  Nanos cost = pacing::kServiceCall;
  const int px = toCoord(x), py = toCoord(y);
  if (mode_ == ScreenMode::Graphics640x480 && onScreen(px, py)) {
    std::uint8_t& p = pixels_[static_cast<std::size_t>(py) * kScreenWidth + px];
    if (p != attr(colour)) pixelsVersion_.bump();
    p = attr(colour);
    noteDrawing();
    cost += pacing::kPixelSet;
  }
  host_.spend(cost);
}

void Screen::drawLine(float x1, float y1, float x2, float y2, int colour) {
  int set = 0;
  if (mode_ == ScreenMode::Graphics640x480) {
    bool changed = false;
    set = clippedLine(pixels_.data(), toCoord(x1), toCoord(y1), toCoord(x2), toCoord(y2), attr(colour), changed);
    if (changed) pixelsVersion_.bump();
    noteDrawing();
  }
  host_.spend(pacing::kServiceCall + set * pacing::kPixelSet);
}

void Screen::drawBox(float x1, float y1, float x2, float y2, int colour) {
  int set = 0;
  if (mode_ == ScreenMode::Graphics640x480) {
    const int ax = toCoord(x1), ay = toCoord(y1), bx = toCoord(x2), by = toCoord(y2);
    const std::uint8_t c = attr(colour);
    std::uint8_t* p = pixels_.data();
    // Four sides, each clipped on its own, in the machine's order.
    bool changed = false;
    set += clippedLine(p, ax, by, bx, by, c, changed);
    set += clippedLine(p, ax, ay, bx, ay, c, changed);
    set += clippedLine(p, bx, ay, bx, by, c, changed);
    set += clippedLine(p, ax, ay, ax, by, c, changed);
    if (changed) pixelsVersion_.bump();
    noteDrawing();
  }
  host_.spend(pacing::kServiceCall + set * pacing::kPixelSet);
}

void Screen::fillBox(float x1, float y1, float x2, float y2, int colour) {
  Nanos filled = 0;
  if (mode_ == ScreenMode::Graphics640x480) {
    int ax = toCoord(x1), ay = toCoord(y1), bx = toCoord(x2), by = toCoord(y2);
    if (ax > bx) std::swap(ax, bx);
    if (ay > by) std::swap(ay, by);
    ax = std::clamp(ax, 0, kMaxX);
    bx = std::clamp(bx, 0, kMaxX);
    ay = std::clamp(ay, 0, kMaxY);
    by = std::clamp(by, 0, kMaxY);
    const std::uint8_t c = attr(colour);
    bool changed = false;
    for (int y = ay; y <= by; ++y) {
      changed |= fillChanged(&pixels_[static_cast<std::size_t>(y) * kScreenWidth + ax], c,
                             static_cast<std::size_t>(bx - ax + 1));
    }
    if (changed) pixelsVersion_.bump();
    figures_.paintedOver(ax, ay, bx, by);
    filled = static_cast<Nanos>(bx - ax + 1) * (by - ay + 1);
    noteDrawing();
  }
  host_.spend(pacing::kServiceCall + filled * pacing::kPixelFill);
}

void Screen::drawCircle(float cx, float cy, float radius, int colour) {
  host_.spend(pacing::kServiceCall);
  if (std::isnan(radius)) illegalFunctionCall();
  const int r = toCoord(radius);
  if (r < 0) illegalFunctionCall();
  if (mode_ != ScreenMode::Graphics640x480) return;
  const int x0 = toCoord(cx), y0 = toCoord(cy);
  const std::uint8_t c = attr(colour);
  Nanos set = 0;
  bool changed = false;
  auto plot = [&](int x, int y) {
    if (!onScreen(x, y)) return;
    std::uint8_t& p = pixels_[static_cast<std::size_t>(y) * kScreenWidth + x];
    changed |= p != c;
    p = c;
    ++set;
  };
  // The midpoint rule with eight-fold symmetry.
  std::int64_t a = 0, b = r, d = 1 - r;
  for (;;) {
    const int ia = static_cast<int>(a), ib = static_cast<int>(b);
    plot(x0 + ia, y0 + ib);
    plot(x0 - ia, y0 + ib);
    plot(x0 + ia, y0 - ib);
    plot(x0 - ia, y0 - ib);
    plot(x0 + ib, y0 + ia);
    plot(x0 - ib, y0 + ia);
    plot(x0 + ib, y0 - ia);
    plot(x0 - ib, y0 - ia);
    if (a >= b) break;
    if (d >= 0) {
      d += -2 * b + 2;
      --b;
    }
    d += 2 * a + 3;
    ++a;
  }
  if (changed) pixelsVersion_.bump();
  noteDrawing();
  host_.spend(set * pacing::kPixelSet);
}

void Screen::floodFill(float x, float y, int paint, int border) {
  const int sx = toCoord(x), sy = toCoord(y);
  const std::uint8_t p = attr(paint);
  const std::uint8_t b = border < 0 ? p : attr(border);
  if (mode_ != ScreenMode::Graphics640x480 || !onScreen(sx, sy) || pixel(sx, sy) == b) {
    host_.spend(pacing::kServiceCall);
    return;
  }
  // When the border differs from the paint, painted pixels are marked so the
  // fill cannot come back to them and loop; otherwise they hold the border.
  const bool marking = b != p;
  std::vector<std::uint8_t> painted(marking ? kPixelCount : 0, 0);
  auto index = [](int px, int py) { return static_cast<std::size_t>(py) * kScreenWidth + px; };
  auto fillable = [&](int px, int py) {
    return pixels_[index(px, py)] != b && (!marking || painted[index(px, py)] == 0);
  };

  std::vector<std::pair<int, int>> seeds{{sx, sy}};
  Nanos count = 0;
  bool changed = false;
  while (!seeds.empty()) {
    const auto [seedX, row] = seeds.back();
    seeds.pop_back();
    if (!fillable(seedX, row)) continue;
    int left = seedX, right = seedX;
    while (left > 0 && fillable(left - 1, row)) --left;
    while (right < kMaxX && fillable(right + 1, row)) ++right;
    for (int px = left; px <= right; ++px) {
      changed |= pixels_[index(px, row)] != p;
      pixels_[index(px, row)] = p;
      if (marking) painted[index(px, row)] = 1;
    }
    count += right - left + 1;
    // The rows above and below, within the columns of this run.
    for (const int next : {row - 1, row + 1}) {
      if (next < 0 || next > kMaxY) continue;
      bool inRun = false;
      for (int px = left; px <= right; ++px) {
        const bool f = fillable(px, next);
        if (f && !inRun) seeds.emplace_back(px, next);
        inRun = f;
      }
    }
  }
  if (changed) pixelsVersion_.bump();
  noteDrawing();
  host_.spend(pacing::kServiceCall + count * pacing::kPixelFill);
}

ImageStore Screen::createImageStore(int capacityBytes) {
  host_.spend(pacing::kServiceCall);
  ImageStore store;
  store.capacity_ = std::max(capacityBytes, 0);
  store.id_ = nextStoreId_++;
  return store;
}

void Screen::releaseImage(ImageStore& store) {
  host_.spend(pacing::kServiceCall);
  if (store.id_ == lastXorStore_) lastXorStore_ = 0;
  store = ImageStore{};
}

void Screen::captureImage(float x1, float y1, float x2, float y2, ImageStore& store) {
  host_.spend(pacing::kServiceCall);
  if (mode_ != ScreenMode::Graphics640x480) return;
  int ax = toCoord(x1), ay = toCoord(y1), bx = toCoord(x2), by = toCoord(y2);
  if (ax > bx) std::swap(ax, bx);
  if (ay > by) std::swap(ay, by);
  // A rectangle that reaches off the screen cannot be read, as on the machine.
  if (!onScreen(ax, ay) || !onScreen(bx, by)) illegalFunctionCall();
  const int w = bx - ax + 1, h = by - ay + 1;
  if (store.capacity_ < ImageStore::bytesNeeded(w, h)) illegalFunctionCall();
  store.width_ = w;
  store.height_ = h;
  store.pixels_.resize(static_cast<std::size_t>(w) * h);
  for (int j = 0; j < h; ++j) {
    std::memcpy(&store.pixels_[static_cast<std::size_t>(j) * w],
                &pixels_[static_cast<std::size_t>(ay + j) * kScreenWidth + ax], static_cast<std::size_t>(w));
  }
  // The next put of this store shows a new image: it undoes nothing.
  if (store.id_ == lastXorStore_) lastXorStore_ = 0;
  host_.spend(static_cast<Nanos>(w) * h * pacing::kPixelCapture);
}

void Screen::putImage(float x, float y, const ImageStore& store, PutAction action) {
  host_.spend(pacing::kServiceCall);
  if (mode_ != ScreenMode::Graphics640x480) return;
  const int px = toCoord(x), py = toCoord(y);
  const int w = store.width_, h = store.height_;
  if (px < 0 || py < 0 || px + w - 1 > kMaxX || py + h - 1 > kMaxY) {
    noteDrawing();  // the picture stands as it is now; it may be shown
    illegalFunctionCall();
  }
  std::uint8_t* screen = pixels_.data();
  const std::uint8_t* image = store.pixels_.data();
  bool changed = false;
  switch (action) {
    case PutAction::Or: changed = blend(screen, image, px, py, w, h, [](auto s, auto i) { return s | i; }); break;
    case PutAction::And: changed = blend(screen, image, px, py, w, h, [](auto s, auto i) { return s & i; }); break;
    case PutAction::Preset:
      // Captured attributes are 0..15, where 15 - i is i ^ 15.
      changed = blend(screen, image, px, py, w, h, [](auto, auto i) { return i ^ 15; });
      break;
    case PutAction::Pset: changed = blend(screen, image, px, py, w, h, [](auto, auto i) { return i; }); break;
    case PutAction::Xor: changed = blend(screen, image, px, py, w, h, [](auto s, auto i) { return s ^ i; }); break;
  }
  if (changed) pixelsVersion_.bump();
  if (action == PutAction::Xor && w > 0) {
    if (store.figure_ != 0) {
      figures_.toggle(store.id_, Figure{static_cast<std::int16_t>(px), static_cast<std::int16_t>(py),
                                        static_cast<std::int16_t>(w), static_cast<std::int16_t>(h),
                                        static_cast<std::uint8_t>(store.figure_)});
    }
    // A second Xor put of the same image at the same place shows the picture
    // from before the first one again: hold that frame back.
    if (lastXorStore_ != 0 && lastXorStore_ == store.id_ && lastXorX_ == px && lastXorY_ == py) {
      heldFrame_ = true;
      lastXorStore_ = 0;
    } else {
      heldFrame_ = false;
      lastXorStore_ = store.id_;
      lastXorX_ = px;
      lastXorY_ = py;
    }
  } else {
    noteDrawing();
  }
  host_.spend(static_cast<Nanos>(w) * h * pacing::kPixelPut);
}

void Screen::copyFrame(Frame& out) const {
  out.mode = mode_;
  out.pixels = pixels_;
  out.palette = palette_;
  out.text = text_;
  out.pixelsVersion = pixelsVersion_.value();
  out.paletteVersion = paletteVersion_.value();
  figures_.copyTo(out.figures);
}

}  // namespace vortaki
