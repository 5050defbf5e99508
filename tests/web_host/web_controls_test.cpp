// The page's key bindings as the player stores them.
#include "host/web/web_controls.h"

#include <gtest/gtest.h>

namespace vortaki {
namespace {

// The input mixes a # line, a CRLF ending, a leading space and an "=" without spaces, and none of
// these may cause a warning or end up in a key name. One action can take several keys, and a key
// the text doesn't name gives nullopt.
TEST(WebControls, BindsEachNamedKeyToItsGameKey) {
  std::vector<std::string> warnings;
  const KeyBindings b = KeyBindings::parse("# mine\naim_left = ArrowLeft, KeyZ\r\n aim_right=KeyX\nfire = Enter\n", warnings);
  EXPECT_TRUE(warnings.empty());
  EXPECT_EQ(b.of("ArrowLeft"), GameKey::AimLeft);
  EXPECT_EQ(b.of("KeyZ"), GameKey::AimLeft);
  EXPECT_EQ(b.of("KeyX"), GameKey::AimRight);
  EXPECT_EQ(b.of("Enter"), GameKey::Fire);
  EXPECT_EQ(b.of("ArrowRight"), std::nullopt);
  EXPECT_EQ(b.of("keyz"), std::nullopt);  // names are KeyboardEvent.code's, exactly
}

TEST(WebControls, SkipsWhatIsWrongWithOneWarningEach) {
  std::vector<std::string> warnings;
  const KeyBindings b = KeyBindings::parse(
      "volume = 20\naim_left = Banana, KeyA\njunk\nfire = KeyA\naim_right =\n", warnings);
  ASSERT_EQ(warnings.size(), 4u);
  EXPECT_EQ(warnings[0], "line 1: not 'aim_left', 'aim_right' or 'fire' = key names");
  EXPECT_EQ(warnings[1], "line 2: unknown key 'Banana'");
  EXPECT_EQ(warnings[2], "line 3: not 'aim_left', 'aim_right' or 'fire' = key names");
  EXPECT_EQ(warnings[3], "line 4: key 'KeyA' is bound twice");
  EXPECT_EQ(b.of("KeyA"), GameKey::AimLeft);  // the first binding stays
}

// The text has 100,001 bad lines: ten are reported and the other 99,991 are only counted, in an
// eleventh entry. The KeyA after the bad name must still be bound.
TEST(WebControls, AFloodOfBadNamesGivesTenWarningsAndACountEachSafeToPrint) {
  std::string text = "aim_left = \x1b]0;owned\x07, KeyA\n";
  for (int i = 0; i < 100'000; ++i) text += "fire = Nope\n";
  std::vector<std::string> warnings;
  const KeyBindings b = KeyBindings::parse(text, warnings);
  ASSERT_EQ(warnings.size(), 11u);
  // The doubled backslashes expect visible text: the escape byte comes out as the four characters
  // \x1b, so the raw control byte never reaches the output.
  EXPECT_EQ(warnings[0], "line 1: unknown key '\\x1b]0;owned\\x07'");
  EXPECT_EQ(warnings[9], "line 10: unknown key 'Nope'");
  EXPECT_EQ(warnings[10], "and 99991 more lines like this");
  EXPECT_EQ(b.of("KeyA"), GameKey::AimLeft);
}

// Aiming borrows the keypad's scan codes but carries no character, so code that reads characters
// sees no 4 or 6. Fire is the space bar's whole press, character included.
TEST(WebControls, ABoundKeySendsTheGameKeysPressAndNeverTypesADigit) {
  EXPECT_EQ(boundKeyEvent(GameKey::AimLeft).scanCode, scan::kKeypad4);
  EXPECT_EQ(boundKeyEvent(GameKey::AimLeft).character, '\0');
  EXPECT_EQ(boundKeyEvent(GameKey::AimRight).scanCode, scan::kKeypad6);
  EXPECT_EQ(boundKeyEvent(GameKey::AimRight).character, '\0');
  const KeyEvent fire = boundKeyEvent(GameKey::Fire);
  EXPECT_EQ(fire.scanCode, 0x39);
  EXPECT_EQ(fire.character, ' ');
  EXPECT_FALSE(fire.extended);
}

TEST(WebControls, APadsInputsGiveTheWindowsTable) {
  // Two inputs may share a press, as kLeft and kStickLeft do. A digit's scan code is one above the
  // digit: '1' is 0x02 and '5' is 0x06. Character 27 is Escape.
  const struct {
    int input;
    std::uint8_t scanCode;
    char character;
  } table[] = {{pad::kLeft, scan::kKeypad4, 0},  {pad::kStickLeft, scan::kKeypad4, 0}, {pad::kRight, scan::kKeypad6, 0},
               {pad::kStickRight, scan::kKeypad6, 0}, {pad::kA, 0x39, ' '},            {pad::kStart, 0x02, '1'},
               {pad::kX, 0x03, '2'},                  {pad::kY, 0x04, '3'},            {pad::kLeftShoulder, 0x05, '4'},
               {pad::kB, 0x06, '5'},                  {pad::kBack, 0x01, 27}};
  for (const auto& row : table) {
    const auto press = padPressOf(row.input);
    ASSERT_TRUE(press.has_value()) << row.input;
    EXPECT_EQ(press->scanCode, row.scanCode) << row.input;
    EXPECT_EQ(press->character, row.character) << row.input;
  }
  EXPECT_FALSE(padPressOf(12).has_value());  // the d-pad's up: nothing
}

}  // namespace
}  // namespace vortaki
