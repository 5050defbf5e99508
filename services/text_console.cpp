// Text output: opaque 8 x 16 glyph cells at the cursor, the pending wrap at
// column 81, the fit rule of a printed item, the line end that scrolls the
// window above the last row, and the machine's number format.
#include "services/text_console.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "seam/pacing_costs.h"
#include "services/changing_writes.h"
#include "services/exact_decimal.h"
#include "services/font.h"
#include "services/game_error.h"

namespace vortaki {

namespace {

bool isGraphics(const Screen& s) { return s.mode() == ScreenMode::Graphics640x480; }
int rowCount(const Screen& s) { return isGraphics(s) ? 30 : kTextRows80x25; }
// The last row of the scrolling window; the row below it never moves.
int windowLastRow(const Screen& s) { return rowCount(s) - 1; }

constexpr int kCellPixelRows = kGlyphHeight * kScreenWidth;  // one text row of pixels

// Each glyph row's eight bits as eight bytes, 1 where the bit is set,
// leftmost pixel first in memory: times the ink, the row of a cell.
constexpr std::array<std::uint64_t, 256> kBitsToBytes = [] {
  std::array<std::uint64_t, 256> table{};
  for (unsigned bits = 0; bits < 256; ++bits) {
    for (unsigned x = 0; x < 8; ++x) {
      if (bits & (0x80u >> x)) table[bits] |= std::uint64_t{1} << (8 * x);
    }
  }
  return table;
}();

// Draws and moves the cursor; counts characters and scrolls for the pacing.
class Writer {
 public:
  explicit Writer(Screen& s) : screen_(s), cursor_(s.cursor()) {}

  void lineEnd() {
    cursor_.column = 1;
    if (cursor_.row < windowLastRow(screen_)) {
      ++cursor_.row;
    } else {
      scroll();
      cursor_.row = windowLastRow(screen_);
    }
  }

  void character(char c) {
    if (cursor_.column > kTextColumns) lineEnd();
    drawCell(cursor_.row, cursor_.column, c);
    ++cursor_.column;
    ++characters_;
  }

  Nanos cost() const { return characters_ * pacing::kCharacter + scrolls_ * pacing::kScroll; }
  bool changed() const { return changed_; }

 private:
  // A character that is already there changes nothing.
  void drawCell(int row, int column, char c) {
    if (!isGraphics(screen_)) {
      const char shown = glyphFor(c) != nullptr ? c : ' ';
      char& cell = screen_.textCells()[static_cast<std::size_t>(row - 1) * kTextColumns + (column - 1)];
      if (cell != shown) changed_ = true;
      cell = shown;
      return;
    }
    static_assert(kGlyphWidth == 8 && std::endian::native == std::endian::little,
                  "a glyph row is one 64-bit word of pixels, leftmost in its low byte");
    const std::uint8_t* glyph = glyphFor(c);
    const auto ink = static_cast<std::uint64_t>(cursor_.colour & 0x0F);
    std::uint8_t* cell = screen_.pixelData() + static_cast<std::size_t>(row - 1) * kCellPixelRows + (column - 1) * kGlyphWidth;
    std::uint64_t difference = 0;
    for (int y = 0; y < kGlyphHeight; ++y) {
      const std::uint64_t pixels = glyph != nullptr ? kBitsToBytes[glyph[y]] * ink : 0;
      std::uint8_t* line = cell + static_cast<std::size_t>(y) * kScreenWidth;
      std::uint64_t before;
      std::memcpy(&before, line, 8);
      difference |= before ^ pixels;
      std::memcpy(line, &pixels, 8);
    }
    if (difference != 0) changed_ = true;
  }

  // Moves the window up one text row, whatever it holds; its last row is cleared.
  void scroll() {
    const int last = windowLastRow(screen_);
    bool moved = false;
    if (isGraphics(screen_)) {
      std::uint8_t* p = screen_.pixelData();
      moved = moveChanged(p, p + kCellPixelRows, static_cast<std::size_t>(last - 1) * kCellPixelRows);
      moved |= fillChanged(p + static_cast<std::size_t>(last - 1) * kCellPixelRows, 0, kCellPixelRows);
      screen_.figures().scrolled(last * kGlyphHeight, kGlyphHeight);
    } else {
      auto* t = reinterpret_cast<std::uint8_t*>(screen_.textCells());
      moved = moveChanged(t, t + kTextColumns, static_cast<std::size_t>(last - 1) * kTextColumns);
      moved |= fillChanged(t + static_cast<std::size_t>(last - 1) * kTextColumns, ' ', kTextColumns);
    }
    if (moved) changed_ = true;
    ++scrolls_;
  }

  Screen& screen_;
  TextCursor& cursor_;
  Nanos characters_ = 0;
  Nanos scrolls_ = 0;
  bool changed_ = false;
};

}  // namespace

TextConsole::TextConsole(Screen& screen) : screen_(screen) {}

void TextConsole::locate(int row, int column) {
  screen_.host().spend(pacing::kServiceCall);
  if (row < 1 || row > rowCount(screen_) || column < 1 || column > kTextColumns) throw GameError(kIllegalFunctionCall);
  screen_.cursor().row = row;
  screen_.cursor().column = column;
}

void TextConsole::setTextColour(int attribute) {
  screen_.host().spend(pacing::kServiceCall);
  if (attribute < 0 || attribute > 15) throw GameError(kIllegalFunctionCall);
  screen_.cursor().colour = attribute;
}

void TextConsole::printText(std::string_view text, bool lineEnd) {
  Writer out(screen_);
  const auto left = static_cast<std::size_t>(kTextColumns + 1 - screen_.cursor().column);
  if (text.size() > left && screen_.cursor().column != 1) out.lineEnd();
  for (const char c : text) out.character(c);
  if (lineEnd) out.lineEnd();
  if (out.changed()) screen_.notePixelsChanged();
  screen_.noteDrawing();
  screen_.host().spend(pacing::kServiceCall + out.cost());
}

void TextConsole::printNumber(float value, bool lineEnd) { printText(formatNumber(value), lineEnd); }

std::string TextConsole::formatNumber(float value) {
  std::string out(1, std::signbit(value) && value != 0.0f ? '-' : ' ');
  const float magnitude = std::fabs(value);
  if (std::isnan(value)) return out + "NaN ";
  if (std::isinf(value)) return out + "INF ";

  if (magnitude <= 9999999.0f && magnitude == std::floor(magnitude)) {
    return out + std::to_string(static_cast<long>(magnitude)) + ' ';
  }

  // Seven significant digits, half up at the eighth, from the exact value.
  const ExactDecimal d = exactDecimal(magnitude);
  char digits[8];
  std::memcpy(digits, d.digits.data(), 7);
  digits[7] = '\0';
  int exp10 = d.exponent;  // value = d1.d2d3... x 10^exp10
  if (d.digits[7] >= '5') {
    int i = 6;
    while (i >= 0 && digits[i] == '9') digits[i--] = '0';
    if (i >= 0) {
      ++digits[i];
    } else {
      digits[0] = '1';  // 9999999|5 carries into a new leading digit
      ++exp10;
    }
  }
  int m = 7;
  while (m > 1 && digits[m - 1] == '0') --m;
  const std::string D(digits, static_cast<std::size_t>(m));
  const int e = exp10 + 1 - m;  // value = D x 10^e

  if (std::abs(e) <= 7 && m + e <= 7) {
    if (e >= 0) {
      out += D + std::string(static_cast<std::size_t>(e), '0');
    } else if (-m < e) {
      out += D.substr(0, static_cast<std::size_t>(m + e)) + '.' + D.substr(static_cast<std::size_t>(m + e));
    } else {
      out += '.' + std::string(static_cast<std::size_t>(-e - m), '0') + D;
    }
  } else {
    out += D.substr(0, 1);
    if (m > 1) out += '.' + D.substr(1);
    const int shown = e + m - 1;
    char exponent[16];
    std::snprintf(exponent, sizeof exponent, "E%c%02d", shown < 0 ? '-' : '+', std::abs(shown));
    out += exponent;
  }
  return out + ' ';
}

}  // namespace vortaki
