// SDL key events as PC key presses: scan codes, the extended prefix, and
// one press per key whatever text event follows it.
#include <gtest/gtest.h>

#include <vector>

#include "host/window/window_keys.h"

namespace vortaki {
namespace {

// One row of the table: a key-down, the text that may follow it, and the single press both must
// give. The braces of `expected` fill scanCode, extended, character and modifierOnly in that
// order, so {0x2A, false, 0, true} is Shift pressed alone.
struct KeyCase {
  const char* name;
  SDL_Scancode scancode;
  Uint16 mod;
  // Tells the translator whether text events are to be expected for this key. With false, the rows
  // expect the character to come from the scancode and modifiers, so A with KMOD_LSHIFT gives 'A'.
  // With true and no text, keypad 4 under KMOD_NUM stays at 0.
  bool textActive;
  const char* text;  // the text event right behind the key-down, if any
  KeyEvent expected;
};

// Feeds one row through a translator of its own, so nothing pending from an earlier row can reach
// the next. `out` is declared before `keys` because the callback holds a reference to it.
std::vector<KeyEvent> translate(const KeyCase& c) {
  std::vector<KeyEvent> out;
  KeyTranslator keys([&](const KeyEvent& k) { out.push_back(k); });
  keys.keyDown(c.scancode, c.mod, c.textActive);
  if (c.text != nullptr) keys.text(c.text);
  // No further event follows in a row, so this is what ends the wait for a text that never comes.
  // It has to run before `out` is returned.
  keys.flush();
  return out;
}

TEST(WindowKeys, EachKeyDownGivesOnePressAsThePcKeyboardWould) {
  const KeyCase cases[] = {
      {"keypad 4, Num Lock off", SDL_SCANCODE_KP_4, KMOD_NONE, true, nullptr, {0x4B, false, 0, false}},
      {"keypad 6, Num Lock on: its text", SDL_SCANCODE_KP_6, KMOD_NUM, true, "6", {0x4D, false, '6', false}},
      {"keypad 4, stale KMOD_NUM, no text", SDL_SCANCODE_KP_4, KMOD_NUM, true, nullptr, {0x4B, false, 0, false}},
      {"keypad 4, stale Num Lock off, text", SDL_SCANCODE_KP_4, KMOD_NONE, true, "4", {0x4B, false, '4', false}},
      {"keypad 6, no text events, Num Lock on", SDL_SCANCODE_KP_6, KMOD_NUM, false, nullptr, {0x4D, false, '6', false}},
      {"a letter with no text events: the PC's own", SDL_SCANCODE_A, KMOD_LSHIFT, false, nullptr, {0x1E, false, 'A', false}},
      {"a digit with no text events", SDL_SCANCODE_1, KMOD_NONE, false, nullptr, {0x02, false, '1', false}},
      {"keypad 6 with Shift and Ctrl", SDL_SCANCODE_KP_6, KMOD_LSHIFT | KMOD_LCTRL, true, nullptr, {0x4D, false, 0, false}},
      {"cursor left is extended", SDL_SCANCODE_LEFT, KMOD_NONE, true, nullptr, {0x4B, true, 0, false}},
      {"cursor right is extended", SDL_SCANCODE_RIGHT, KMOD_NUM, true, nullptr, {0x4D, true, 0, false}},
      {"cursor up", SDL_SCANCODE_UP, KMOD_NONE, true, nullptr, {0x48, true, 0, false}},
      {"F1", SDL_SCANCODE_F1, KMOD_NONE, true, nullptr, {0x3B, false, 0, false}},
      {"F12", SDL_SCANCODE_F12, KMOD_NONE, true, nullptr, {0x58, false, 0, false}},
      {"digit 3", SDL_SCANCODE_3, KMOD_NONE, true, "3", {0x04, false, '3', false}},
      {"layout's character: q on an AZERTY a", SDL_SCANCODE_A, KMOD_NONE, true, "q", {0x1E, false, 'q', false}},
      {"shifted letter", SDL_SCANCODE_A, KMOD_LSHIFT, true, "A", {0x1E, false, 'A', false}},
      {"space", SDL_SCANCODE_SPACE, KMOD_NONE, true, " ", {0x39, false, ' ', false}},
      {"Enter", SDL_SCANCODE_RETURN, KMOD_NONE, true, nullptr, {0x1C, false, '\r', false}},
      {"keypad Enter", SDL_SCANCODE_KP_ENTER, KMOD_NONE, true, nullptr, {0x1C, true, '\r', false}},
      {"Esc", SDL_SCANCODE_ESCAPE, KMOD_NONE, true, nullptr, {0x01, false, 27, false}},
      {"Tab", SDL_SCANCODE_TAB, KMOD_NONE, true, nullptr, {0x0F, false, 9, false}},
      {"Backspace", SDL_SCANCODE_BACKSPACE, KMOD_NONE, true, nullptr, {0x0E, false, 8, false}},
      {"Ctrl+C", SDL_SCANCODE_C, KMOD_LCTRL, true, nullptr, {0x2E, false, 3, false}},
      {"Alt+X has no character", SDL_SCANCODE_X, KMOD_LALT, true, nullptr, {0x2D, false, 0, false}},
      {"Shift alone", SDL_SCANCODE_LSHIFT, KMOD_LSHIFT, true, nullptr, {0x2A, false, 0, true}},
      {"right Ctrl alone", SDL_SCANCODE_RCTRL, KMOD_RCTRL, true, nullptr, {0x1D, true, 0, true}},
      {"accented letter in code page 437", SDL_SCANCODE_2, KMOD_NONE, true, "\xC3\xA9", {0x03, false, '\x82', false}},
  };
  for (const KeyCase& c : cases) {
    const std::vector<KeyEvent> out = translate(c);
    // Fails on a lost press as well as on a second one made from the text. It must be an ASSERT
    // because out[0] is read next; a failure here also ends the test, leaving later rows
    // unchecked.
    ASSERT_EQ(out.size(), 1u) << c.name;
    EXPECT_EQ(out[0].scanCode, c.expected.scanCode) << c.name;
    EXPECT_EQ(out[0].extended, c.expected.extended) << c.name;
    // For the accented row, the UTF-8 bytes C3 A9 are U+00E9, which code page 437 holds at 0x82,
    // so one character is expected from two bytes.
    EXPECT_EQ(out[0].character, c.expected.character) << c.name;
    EXPECT_EQ(out[0].modifierOnly, c.expected.modifierOnly) << c.name;
  }
}

TEST(WindowKeys, AutoRepeatAndKeysInOneBatchKeepTheirOrderAndTheirText) {
  std::vector<KeyEvent> out;
  KeyTranslator keys([&](const KeyEvent& k) { out.push_back(k); });
  // Held keypad 6 with Num Lock on, then "1", all in one batch of events.
  keys.keyDown(SDL_SCANCODE_KP_6, KMOD_NUM, true);
  keys.text("6");
  // The same scancode again with no key-up between: a repeat has to give its own press, with its
  // own text.
  keys.keyDown(SDL_SCANCODE_KP_6, KMOD_NUM, true);
  keys.text("6");
  keys.keyDown(SDL_SCANCODE_1, KMOD_NUM, true);
  keys.keyDown(SDL_SCANCODE_LEFT, KMOD_NUM, true);  // "1" got no text before the next key
  keys.flush();
  // Four key-downs and two texts make four presses: each text joins the key-down before it and
  // adds no press.
  ASSERT_EQ(out.size(), 4u);
  EXPECT_EQ(out[0].character, '6');
  EXPECT_EQ(out[1].character, '6');
  EXPECT_EQ(out[2].scanCode, 0x02);
  // Num Lock is on and the key is a digit, yet the character stays 0, because text was active and
  // none arrived before the next key.
  EXPECT_EQ(out[2].character, 0);
  EXPECT_TRUE(out[3].extended);
}

TEST(WindowKeys, TextWithoutAKeyDownTypesItsCharactersAndUnknownKeysTypeNothing) {
  std::vector<KeyEvent> out;
  KeyTranslator keys([&](const KeyEvent& k) { out.push_back(k); });
  // No key is waiting here, so each character becomes a press of its own with scan code 0.
  keys.text("ok");
  keys.keyDown(SDL_SCANCODE_VOLUMEUP, KMOD_NONE, true);
  keys.text("\xF0\x9F\x98\x80");  // no code page 437 character: dropped
  keys.text("\xC3");              // cut short: dropped, no read past the end
  keys.flush();
  // Only 'o' and 'k' count: the volume key, the four-byte character and the lone lead byte 0xC3
  // add nothing.
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].character, 'o');
  EXPECT_EQ(out[0].scanCode, 0);
  EXPECT_EQ(out[1].character, 'k');
}

TEST(WindowKeys, AltEnterIsTheHostsOwn) {
  // Either Alt with either Enter counts; the two false cases below each take away one half of the
  // pair.
  EXPECT_TRUE(isFullscreenToggle(SDL_SCANCODE_RETURN, KMOD_LALT));
  EXPECT_TRUE(isFullscreenToggle(SDL_SCANCODE_KP_ENTER, KMOD_RALT));
  EXPECT_FALSE(isFullscreenToggle(SDL_SCANCODE_RETURN, KMOD_NONE));
  EXPECT_FALSE(isFullscreenToggle(SDL_SCANCODE_A, KMOD_LALT));
}

TEST(WindowKeys, ABoundKeySendsExactlyTheGamesKeyAndNotItsOwn) {
  // Text events are active in every row here, so there is no field for that. The modifierOnly
  // value in `expected` is not compared.
  struct Case {
    const char* name;
    SDL_Scancode scancode;
    Uint16 mod;
    const char* text;
    KeyEvent expected;
  };
  const Case cases[] = {
      {"Left as keypad 4, Num Lock off", SDL_SCANCODE_LEFT, KMOD_NONE, nullptr, {0x4B, false, 0, false}},
      {"Left as keypad 4, Num Lock on: still no digit", SDL_SCANCODE_LEFT, KMOD_NUM, nullptr, {0x4B, false, 0, false}},
      {"keypad 4 bound to itself, Num Lock on: no digit", SDL_SCANCODE_KP_4, KMOD_NUM, "4", {0x4B, false, 0, false}},
      {"Z as keypad 6: its text dropped", SDL_SCANCODE_Z, KMOD_NONE, "z", {0x4D, false, 0, false}},
      {"Shift+Z as keypad 6", SDL_SCANCODE_Z, KMOD_LSHIFT, "Z", {0x4D, false, 0, false}},
      {"Return as space", SDL_SCANCODE_RETURN, KMOD_NONE, nullptr, {0x39, false, ' ', false}},
      {"unbound Right as before", SDL_SCANCODE_RIGHT, KMOD_NONE, nullptr, {0x4D, true, 0, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<KeyEvent> out;
    KeyTranslator keys([&](const KeyEvent& k) { out.push_back(k); });
    // Every row gets the same four bindings, with two keys sharing AimLeft. The rows expect scan
    // code 0x4B for AimLeft, 0x4D for AimRight, both without a character, and 0x39 with ' ' for
    // Fire.
    keys.bind(SDL_SCANCODE_LEFT, GameKey::AimLeft);
    keys.bind(SDL_SCANCODE_Z, GameKey::AimRight);
    keys.bind(SDL_SCANCODE_KP_4, GameKey::AimLeft);
    keys.bind(SDL_SCANCODE_RETURN, GameKey::Fire);
    keys.keyDown(c.scancode, c.mod, true);
    // Text behind a bound key must vanish: for Z, a leaked "z" would show up as a wrong character
    // or as a second press.
    if (c.text != nullptr) keys.text(c.text);
    keys.flush();
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].scanCode, c.expected.scanCode);
    EXPECT_EQ(out[0].extended, c.expected.extended);
    EXPECT_EQ(out[0].character, c.expected.character);
  }
}

TEST(WindowKeys, HotKeysAreTheHostsOwnAndTheirTextIsNoPress) {
  EXPECT_EQ(hotKeyOf(SDL_SCANCODE_M, KMOD_LALT), HotKey::Mute);
  EXPECT_EQ(hotKeyOf(SDL_SCANCODE_S, KMOD_RALT), HotKey::Screenshot);
  EXPECT_EQ(hotKeyOf(SDL_SCANCODE_P, KMOD_LALT), HotKey::Pause);
  EXPECT_EQ(hotKeyOf(SDL_SCANCODE_PAUSE, KMOD_NONE), HotKey::Pause);
  EXPECT_EQ(hotKeyOf(SDL_SCANCODE_M, KMOD_NONE), HotKey::None);
  EXPECT_EQ(hotKeyOf(SDL_SCANCODE_X, KMOD_LALT), HotKey::None);

  std::vector<KeyEvent> out;
  KeyTranslator keys([&](const KeyEvent& k) { out.push_back(k); });
  // Takes the place of a keyDown() call for a key the host keeps, so the "m" behind it must not
  // become a press as free-standing text would.
  keys.swallow();
  keys.text("m");
  keys.flush();
  keys.swallow();  // no text came: nothing either
  // A new key-down ends the pending swallow; otherwise the "3" that belongs to this key would be
  // lost.
  keys.keyDown(SDL_SCANCODE_3, KMOD_NONE, true);
  keys.text("3");
  keys.flush();
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].character, '3');
}

}  // namespace
}  // namespace vortaki
