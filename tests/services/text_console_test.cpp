// Text output: opaque cells, the pending wrap, the fit rule, the scrolling
// window with its fixed last row, cursor errors, and the number format.
#include "services/text_console.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "host/headless/headless_host.h"
#include "services/font.h"
#include "services/game_error.h"
#include "tests/support/error_code.h"

namespace vortaki {
namespace {

class TextConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override { screen.setMode(ScreenMode::Graphics640x480); }

  // True when the cell shows the character in the colour, on black.
  bool cellShows(int row, int column, char c, int colour) const {
    const std::uint8_t* glyph = glyphFor(c);
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 8; ++x) {
        const bool on = glyph != nullptr && (glyph[y] & (0x80 >> x));
        if (screen.pixel((column - 1) * 8 + x, (row - 1) * 16 + y) != (on ? colour : 0)) return false;
      }
    return true;
  }
  bool rowShows(int row, int column, const std::string& s, int colour = 15) const {
    for (std::size_t i = 0; i < s.size(); ++i)
      if (!cellShows(row, column + static_cast<int>(i), s[i], colour)) return false;
    return true;
  }
  void expectCursor(int row, int column) const {
    EXPECT_EQ(screen.cursor().row, row);
    EXPECT_EQ(screen.cursor().column, column);
  }
  template <typename F>
  static int errorCode(F&& f) { return testing::ErrorCodeOf(f); }

  HeadlessHost host;
  Screen screen{host};
  TextConsole text{screen};
};

TEST_F(TextConsoleTest, NumbersPrintWithSignAndTrailingSpace) {
  screen.fillBox(0, 0, 639, 479, 3);  // graphics under the text
  text.setTextColour(14);
  text.locate(8, 12);
  text.printNumber(50, true);
  EXPECT_TRUE(rowShows(8, 12, " 50 ", 14));
  EXPECT_EQ(screen.pixel(8 * 11 - 1, 7 * 16), 3);  // column 11 untouched
  EXPECT_EQ(screen.pixel(8 * 15, 7 * 16), 3);      // column 16 untouched
  expectCursor(9, 1);

  // Two spaces over "50" leave black cells behind.
  text.locate(8, 13);
  text.printText("  ", false);
  EXPECT_TRUE(rowShows(8, 13, "  "));
  for (int x = 8 * 12; x < 8 * 14; ++x) EXPECT_EQ(screen.pixel(x, 7 * 16 + 8), 0);
  expectCursor(8, 15);

  // A shorter number leaves the old last digit's space in place.
  text.locate(2, 1);
  text.printNumber(100, false);
  text.locate(2, 1);
  text.printNumber(99, false);
  EXPECT_TRUE(rowShows(2, 1, " 99  ", 14));
}

TEST_F(TextConsoleTest, LineEndInTheLastWindowRowsScrolls) {
  for (const int startRow : {29, 30}) {
    SCOPED_TRACE(::testing::Message() << "a line end in row " << startRow);
    screen.clearScreen();
    screen.setPixel(0, 16, 1);   // row 2
    screen.setPixel(5, 460, 2);  // row 29
    screen.setPixel(7, 470, 3);  // row 30
    text.locate(startRow, 10);
    text.printText("", true);
    EXPECT_EQ(screen.pixel(0, 0), 1);
    EXPECT_EQ(screen.pixel(0, 16), 0);
    EXPECT_EQ(screen.pixel(5, 444), 2);
    for (int y = 448; y < 464; ++y) EXPECT_EQ(screen.pixel(5, y), 0) << "y " << y;
    EXPECT_EQ(screen.pixel(7, 470), 3);
    expectCursor(29, 1);
  }
  // Above the window's last row a line end only moves down.
  text.locate(28, 5);
  screen.setPixel(0, 100, 4);
  text.printText("", true);
  expectCursor(29, 1);
  EXPECT_EQ(screen.pixel(0, 100), 4);
}

TEST_F(TextConsoleTest, WrapAndFitRule) {
  const std::string eighty(80, 'X');
  text.locate(3, 1);
  text.printText(eighty, false);
  expectCursor(3, 81);  // the pending wrap
  text.printText("", true);
  expectCursor(4, 1);  // once, not twice
  EXPECT_TRUE(rowShows(3, 1, eighty));

  text.locate(3, 1);
  text.printText(eighty, true);
  expectCursor(4, 1);

  // At column 81 any item starts a new line.
  text.locate(5, 80);
  text.printText("A", false);
  text.printText("B", false);
  EXPECT_TRUE(cellShows(5, 80, 'A', 15));
  EXPECT_TRUE(cellShows(6, 1, 'B', 15));

  // At column 75 " 12345 " needs 7 columns but 6 are left.
  text.locate(10, 75);
  text.printNumber(12345, false);
  EXPECT_TRUE(rowShows(11, 1, " 12345 "));
  EXPECT_TRUE(rowShows(10, 75, "      "));  // nothing printed on the first line
  expectCursor(11, 8);
  // Six characters fit exactly.
  text.locate(12, 75);
  text.printText("ABCDEF", false);
  expectCursor(12, 81);

  // At column 1 an over-long item is printed at once and wraps.
  text.locate(14, 1);
  text.printText(std::string(100, 'Y'), false);
  EXPECT_TRUE(rowShows(14, 1, std::string(80, 'Y')));
  EXPECT_TRUE(rowShows(15, 1, std::string(20, 'Y')));
  expectCursor(15, 21);

  // Wrapping below the window scrolls it.
  text.locate(29, 1);
  text.printText(std::string(76, '-') + "01234567", false);
  EXPECT_TRUE(rowShows(28, 77, "0123"));
  EXPECT_TRUE(rowShows(29, 1, "4567"));
  expectCursor(29, 5);
}

TEST_F(TextConsoleTest, CellsAreOpaqueInTheTextColour) {
  screen.fillBox(0, 0, 100, 100, 9);
  text.setTextColour(4);
  text.printText("A~", false);
  text.printText(std::string("\x01\x7F\xC8", 3), false);  // no glyph: blank cells
  EXPECT_TRUE(rowShows(1, 1, "A~", 4));
  EXPECT_TRUE(rowShows(1, 3, "   ", 4));
  expectCursor(1, 6);
  text.setTextColour(0);
  text.printText("W", false);
  EXPECT_TRUE(rowShows(1, 6, " "));  // black ink on black

  // clearScreen returns the cursor home.
  screen.clearScreen();
  text.printText("HI", false);
  EXPECT_TRUE(rowShows(1, 1, "HI", 0));
}

TEST_F(TextConsoleTest, CursorAndColourErrorsChangeNothing) {
  text.locate(7, 9);
  text.setTextColour(12);
  for (const auto& [row, column] : {std::pair{31, 1}, {1, 81}, {0, 1}, {1, 0}, {-3, 5}}) {
    EXPECT_EQ(errorCode([&, row = row, column = column] { text.locate(row, column); }), kIllegalFunctionCall) << row << "," << column;
  }
  expectCursor(7, 9);
  EXPECT_EQ(errorCode([&] { text.locate(30, 80); }), 0);
  for (const int colour : {16, -1}) {
    EXPECT_EQ(errorCode([&] { text.setTextColour(colour); }), kIllegalFunctionCall) << "colour " << colour;
  }
  EXPECT_EQ(screen.cursor().colour, 12);

  screen.setMode(ScreenMode::Text80x25);
  EXPECT_EQ(errorCode([&] { text.locate(26, 1); }), kIllegalFunctionCall);
  EXPECT_EQ(errorCode([&] { text.locate(25, 80); }), 0);
}

TEST_F(TextConsoleTest, TextModeUsesCellsAndScrollsAboveRow25) {
  screen.setMode(ScreenMode::Text80x25);
  const char* cells = screen.textCells();
  auto cell = [&](int row, int column) { return cells[(row - 1) * 80 + (column - 1)]; };
  text.printText("GOOD", true);
  EXPECT_EQ(std::string(cells, 4), "GOOD");
  expectCursor(2, 1);

  text.locate(25, 1);
  text.printText("LAST", false);
  text.locate(24, 1);
  text.printText("BYE", true);
  expectCursor(24, 1);
  EXPECT_EQ(cell(23, 1), 'B');
  EXPECT_EQ(cell(24, 1), ' ');
  EXPECT_EQ(cell(25, 1), 'L');
  EXPECT_EQ(cell(1, 1), ' ');  // "GOOD" scrolled out

  // A line end on row 25 scrolls too; row 25 itself stays.
  text.locate(25, 10);
  text.printText("", true);
  expectCursor(24, 1);
  EXPECT_EQ(cell(22, 1), 'B');
  EXPECT_EQ(cell(25, 1), 'L');

  // clearScreen blanks every cell and returns the cursor home.
  screen.clearScreen();
  expectCursor(1, 1);
  EXPECT_EQ(std::string(cells, 80 * 25), std::string(80 * 25, ' '));
}

struct NumberCase {
  float value;
  const char* text;
};

TEST(FormatNumber, MatchesTheMachine) {
  const NumberCase cases[] = {
      {50, " 50 "},
      {0, " 0 "},
      {-0.0f, " 0 "},
      {150, " 150 "},
      {-5, "-5 "},
      {9999999, " 9999999 "},
      {-9999999, "-9999999 "},
      {12.5f, " 12.5 "},
      {0.05f, " .05 "},
      {-0.05f, "-.05 "},
      {0.1f, " .1 "},
      {0.3f, " .3 "},
      {1.0f / 3.0f, " .3333333 "},
      {2.0f / 3.0f, " .6666667 "},
      {123456.7f, " 123456.7 "},
      {1234567.5f, " 1234568 "},  // rounds up at the eighth digit
      {-1234.5678f, "-1234.568 "},
      {12345678, " 1.234568E+07 "},
      {10000000, " 1E+07 "},
      {15000000, " 1.5E+07 "},
      {1e20f, " 1E+20 "},
      {3.4028235e38f, " 3.402823E+38 "},
      {0.00000001f, " 1E-08 "},  // 9.99999994e-09 carries to a new leading digit
      {0.0000001f, " .0000001 "},
      {0.00000015f, " 1.5E-07 "},
      {0.00001f, " .00001 "},
      {1.4e-45f, " 1.401298E-45 "},
  };
  for (const auto& c : cases) EXPECT_EQ(TextConsole::formatNumber(c.value), c.text) << c.value;
}

}  // namespace
}  // namespace vortaki
