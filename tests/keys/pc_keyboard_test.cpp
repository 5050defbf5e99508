// The PC keyboard's table and the one rule of what a key types, which the
// window, the page and the key script's names all go by.
#include "host/keys/pc_keyboard.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

namespace vortaki {
namespace {

TEST(PcKeyboard, EachKeyIsThereOnceAndFoundByItsScanCodeNameAndCharacter) {
  std::set<std::pair<int, bool>> codes;
  std::set<std::string_view> names;
  for (const PcKey& k : pcKeys()) {
    EXPECT_TRUE(codes.insert({k.scanCode, k.extended}).second) << int(k.scanCode) << " " << k.extended;
    EXPECT_EQ(pcKeyAt(k.scanCode, k.extended), &k);
    if (!k.name.empty()) {
      EXPECT_TRUE(names.insert(k.name).second) << k.name;
      EXPECT_EQ(pcKeyNamed(k.name), &k);
    }
  }
  EXPECT_EQ(pcKeyTyping('a')->scanCode, 0x1E);
  EXPECT_EQ(pcKeyTyping('?')->scanCode, 0x35);
  EXPECT_EQ(pcKeyTyping('\\')->scanCode, 0x2B);  // the US key, not the 102nd
  EXPECT_EQ(pcKeyAt(0x4B, false)->kind, PcKeyKind::Keypad);   // keypad 4
  EXPECT_EQ(pcKeyAt(0x4B, true)->kind, PcKeyKind::Silent);    // the cursor block's left
  EXPECT_EQ(pcKeyAt(0x35, true)->kind, PcKeyKind::Operator);  // keypad /
  EXPECT_EQ(pcKeyAt(0x7F, false), nullptr);
  EXPECT_EQ(pcKeyNamed(""), nullptr);
  EXPECT_EQ(pcKeyTyping('\x82'), nullptr);
}

TEST(PcKeyboard, WhatAKeyTypes) {
  constexpr std::optional<char> kUnknown = std::nullopt;
  struct Case {
    const char* what;
    const char* key;  // a key script name, or a character
    PcModifiers modifiers;
    std::optional<char> layout;
    char types;
  };
  const Case cases[] = {
      {"the layout's character", "a", {}, 'q', 'q'},
      {"none from the layout", "a", {}, '\0', 0},
      {"a US layout when unknown", "a", {}, kUnknown, 'a'},
      {"shifted on a US layout", "a", {.shift = true}, kUnknown, 'A'},
      {"space on any layout", "space", {}, kUnknown, ' '},
      {"Ctrl with a letter", "c", {.ctrl = true}, 'c', 3},
      {"Ctrl+Alt with a letter: the layout's", "c", {.ctrl = true, .alt = true}, '\0', 0},
      {"Ctrl with a digit: the layout's", "1", {.ctrl = true}, '1', '1'},
      {"Enter whatever the layout", "enter", {}, '\0', '\r'},
      {"Esc", "esc", {.ctrl = true}, kUnknown, 27},
      {"a function key", "f1", {}, 'x', 0},
      {"the cursor block", "left", {.numLock = true}, kUnknown, 0},
      {"a modifier", "shift", {}, 'x', 0},
      {"keypad 4 by Num Lock on", "kp4", {.numLock = true}, kUnknown, '4'},
      {"keypad 4 by Num Lock off", "kp4", {}, kUnknown, 0},
      {"keypad 4: the layout's digit", "kp4", {}, '4', '4'},
      {"keypad 4: none from the layout, Num Lock on", "kp4", {.numLock = true}, '\0', '4'},
      {"keypad 4 with Ctrl", "kp4", {.ctrl = true}, '\0', 0},
  };
  for (const Case& c : cases) {
    const PcKey* key = std::string(c.key).size() == 1 ? pcKeyTyping(c.key[0]) : pcKeyNamed(c.key);
    ASSERT_NE(key, nullptr) << c.what;
    EXPECT_EQ(pcCharacter(*key, c.modifiers, c.layout), c.types) << c.what;
  }
  // Operators type theirs whatever Num Lock says.
  EXPECT_EQ(pcCharacter(*pcKeyAt(0x37, false), {}, kUnknown), '*');
  // A press: the key's scan code and prefix, and a modifier only ends a sleep.
  const KeyEvent shift = pcPress(*pcKeyNamed("shift"), {}, kUnknown);
  EXPECT_EQ(shift.scanCode, 0x2A);
  EXPECT_TRUE(shift.modifierOnly);
  const KeyEvent left = pcPress(*pcKeyNamed("left"), {}, kUnknown);
  EXPECT_TRUE(left.extended);
  EXPECT_FALSE(left.modifierOnly);
}

}  // namespace
}  // namespace vortaki
