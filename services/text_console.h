// Text output on the screen: an 8 x 16 cell grid (80 x 30 in graphics mode,
// 80 x 25 in text mode) with opaque cells, a pending wrap at column 81, the
// fit rule, a scrolling window above the last row, and the number format.
#pragma once

#include <string>
#include <string_view>

#include "services/screen.h"

namespace vortaki {

class TextConsole {
 public:
  explicit TextConsole(Screen& screen);

  void locate(int row, int column);
  void setTextColour(int attribute);
  void printText(std::string_view text, bool lineEnd);
  void printNumber(float value, bool lineEnd);

  // The text of a number: sign (blank or "-"), digits, one trailing blank.
  static std::string formatNumber(float value);

 private:
  Screen& screen_;
};

}  // namespace vortaki
