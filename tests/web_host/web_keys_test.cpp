// The page's key events as PC presses, and which keys the page keeps.
#include "host/web/web_keys.h"

#include <gtest/gtest.h>

namespace vortaki {
namespace {

// One key event and the press expected from it. The name becomes the test's suffix, so it must be
// unique and use only characters GoogleTest allows in test names.
struct PressCase {
  const char* name;
  // The cases fill this by position: physical code, key value, then the Num Lock, Ctrl and Alt
  // flags. Reordering those members would silently change what the cases mean.
  PageKey key;
  std::uint8_t scanCode;
  bool extended;
  // Zero means the press carries no character; the scan code is still expected.
  char character;
  bool modifierOnly;
};

class WebKeyPress : public ::testing::TestWithParam<PressCase> {};

TEST_P(WebKeyPress, GivesThePcPress) {
  const PressCase& c = GetParam();
  const auto press = pcPressOf(c.key);
  // This has to be an ASSERT: going on to dereference an empty optional would be undefined.
  ASSERT_TRUE(press.has_value());
  EXPECT_EQ(press->scanCode, c.scanCode);
  EXPECT_EQ(press->extended, c.extended);
  EXPECT_EQ(press->character, c.character);
  EXPECT_EQ(press->modifierOnly, c.modifierOnly);
}

// ArrowRight and Keypad6NumLockOff differ only in the extended flag, so losing it would make them
// the same press. Keypad4Unnamed has no usable key value, so its '4' must come from the code and
// Num Lock. LatinLetter is the UTF-8 pair C3 B1, which is A4 in code page 437; the three-byte
// character of NoCodePage437 has no place there and gives 0. Ctrl+C gives 3, C being the third
// letter.
INSTANTIATE_TEST_SUITE_P(
    Keys, WebKeyPress,
    ::testing::Values(
        // The aiming keys keep their scan codes whatever Num Lock says; the arrows are extended.
        PressCase{"Keypad6NumLockOff", {"Numpad6", "ArrowRight"}, 0x4D, false, 0, false},
        PressCase{"Keypad6NumLockOn", {"Numpad6", "6", true}, 0x4D, false, '6', false},
        PressCase{"Keypad4Unnamed", {"Numpad4", "Unidentified", true}, 0x4B, false, '4', false},
        PressCase{"ArrowRight", {"ArrowRight", "ArrowRight"}, 0x4D, true, 0, false},
        PressCase{"ArrowLeft", {"ArrowLeft", "ArrowLeft", true}, 0x4B, true, 0, false},
        PressCase{"Digit1", {"Digit1", "1"}, 0x02, false, '1', false},
        PressCase{"Space", {"Space", " "}, 0x39, false, ' ', false},
        // The layout decides the character, the physical key the scan code.
        PressCase{"AzertyA", {"KeyQ", "a"}, 0x10, false, 'a', false},
        PressCase{"ShiftedDigit", {"Digit1", "!"}, 0x02, false, '!', false},
        PressCase{"LatinLetter", {"Semicolon", "\xC3\xB1"}, 0x27, false, static_cast<char>(0xA4), false},
        PressCase{"NoCodePage437", {"KeyE", "\xE2\x82\xAC"}, 0x12, false, 0, false},
        PressCase{"CtrlC", {"KeyC", "c", false, true}, 0x2E, false, 3, false},
        PressCase{"Enter", {"Enter", "Enter"}, 0x1C, false, '\r', false},
        PressCase{"Escape", {"Escape", "Escape"}, 0x01, false, 27, false},
        PressCase{"F1", {"F1", "F1"}, 0x3B, false, 0, false},
        PressCase{"F12", {"F12", "F12"}, 0x58, false, 0, false},
        PressCase{"KeypadDivide", {"NumpadDivide", "/"}, 0x35, true, '/', false},
        PressCase{"Shift", {"ShiftLeft", "Shift"}, 0x2A, false, 0, true},
        PressCase{"NumLock", {"NumLock", "NumLock"}, 0x45, false, 0, true}),
    [](const ::testing::TestParamInfo<PressCase>& param) { return std::string(param.param.name); });

// No press at all differs from a press without a character: here the physical code itself has no
// PC counterpart.
TEST(WebKeys, KeysThePcHadNotGiveNoPress) {
  EXPECT_FALSE(pcPressOf({"AudioVolumeUp", "AudioVolumeUp"}).has_value());
  EXPECT_FALSE(pcPressOf({"", "Unidentified"}).has_value());
}

// Both Enter keys count, but only with Alt held; plain Enter stays an ordinary press, as the Enter
// case above expects.
TEST(WebKeys, AltEnterIsThePagesOwn) {
  EXPECT_TRUE(isFullscreenToggle({"Enter", "Enter", false, false, true}));
  EXPECT_TRUE(isFullscreenToggle({"NumpadEnter", "Enter", false, false, true}));
  EXPECT_FALSE(isFullscreenToggle({"Enter", "Enter"}));
}

// Having a PC press isn't enough to be kept: letters have one, yet KeyA is left to the page.
TEST(WebKeys, ThePageKeepsOnlyTheKeysTheGameReads) {
  for (const PageKey& kept : {PageKey{"Space", " "}, PageKey{"Tab", "Tab"}, PageKey{"Digit3", "3"},
                              PageKey{"Numpad6", "ArrowRight"}, PageKey{"Numpad4", "4", true}}) {
    SCOPED_TRACE(std::string(kept.code));
    EXPECT_TRUE(pageKeepsKey(kept));
  }
  // Modifiers matter too: Digit3 alone is kept, but Digit1 with Alt is left, and so is T with
  // Ctrl.
  for (const PageKey& left : {PageKey{"ArrowDown", "ArrowDown"}, PageKey{"F5", "F5"}, PageKey{"KeyT", "t", false, true},
                              PageKey{"Digit1", "1", false, false, true}, PageKey{"KeyA", "a"}}) {
    SCOPED_TRACE(std::string(left.code));
    EXPECT_FALSE(pageKeepsKey(left));
  }
}

}  // namespace
}  // namespace vortaki
