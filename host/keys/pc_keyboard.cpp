// The PC keyboard's table and its typing rule.
#include "host/keys/pc_keyboard.h"

#include <array>

namespace vortaki {

namespace {

using K = PcKeyKind;

// Keys made here have no name and are never extended, so pcKeyNamed cannot find them; pcKeyTyping
// does, by either character.
constexpr PcKey typing(std::uint8_t code, char plain, char shifted) { return {code, false, K::Typing, plain, shifted, {}}; }
// The one character serves as both plain and shifted, so Shift makes no difference to these keys.
constexpr PcKey named(std::uint8_t code, bool extended, K kind, char c, std::string_view name) {
  return {code, extended, kind, c, c, name};
}

// The 102-key keyboard. Where two entries could give one character or
// name, the first is the one found.
constexpr std::array kKeys{
    typing(0x02, '1', '!'), typing(0x03, '2', '@'), typing(0x04, '3', '#'), typing(0x05, '4', '$'),
    typing(0x06, '5', '%'), typing(0x07, '6', '^'), typing(0x08, '7', '&'), typing(0x09, '8', '*'),
    typing(0x0A, '9', '('), typing(0x0B, '0', ')'), typing(0x0C, '-', '_'), typing(0x0D, '=', '+'),
    typing(0x10, 'q', 'Q'), typing(0x11, 'w', 'W'), typing(0x12, 'e', 'E'), typing(0x13, 'r', 'R'),
    typing(0x14, 't', 'T'), typing(0x15, 'y', 'Y'), typing(0x16, 'u', 'U'), typing(0x17, 'i', 'I'),
    typing(0x18, 'o', 'O'), typing(0x19, 'p', 'P'), typing(0x1A, '[', '{'), typing(0x1B, ']', '}'),
    typing(0x1E, 'a', 'A'), typing(0x1F, 's', 'S'), typing(0x20, 'd', 'D'), typing(0x21, 'f', 'F'),
    typing(0x22, 'g', 'G'), typing(0x23, 'h', 'H'), typing(0x24, 'j', 'J'), typing(0x25, 'k', 'K'),
    typing(0x26, 'l', 'L'), typing(0x27, ';', ':'), typing(0x28, '\'', '"'), typing(0x29, '`', '~'),
    typing(0x2B, '\\', '|'), typing(0x2C, 'z', 'Z'), typing(0x2D, 'x', 'X'), typing(0x2E, 'c', 'C'),
    typing(0x2F, 'v', 'V'), typing(0x30, 'b', 'B'), typing(0x31, 'n', 'N'), typing(0x32, 'm', 'M'),
    typing(0x33, ',', '<'), typing(0x34, '.', '>'), typing(0x35, '/', '?'), typing(0x56, '\\', '|'),
    named(0x39, false, K::Typing, ' ', "space"),
    named(0x1C, false, K::Fixed, '\r', "enter"),
    named(0x01, false, K::Fixed, 27, "esc"),
    named(0x0F, false, K::Fixed, '\t', "tab"),
    named(0x0E, false, K::Fixed, 8, "backspace"),
    named(0x1C, true, K::Fixed, '\r', {}),  // keypad Enter
    named(0x4B, true, K::Silent, 0, "left"),
    named(0x4D, true, K::Silent, 0, "right"),
    named(0x48, true, K::Silent, 0, "up"),
    named(0x50, true, K::Silent, 0, "down"),
    named(0x47, true, K::Silent, 0, "home"),
    named(0x4F, true, K::Silent, 0, "end"),
    named(0x49, true, K::Silent, 0, "pgup"),
    named(0x51, true, K::Silent, 0, "pgdn"),
    named(0x52, true, K::Silent, 0, "ins"),
    named(0x53, true, K::Silent, 0, "del"),
    named(0x37, true, K::Silent, 0, {}),  // Print Screen
    named(0x5D, true, K::Silent, 0, {}),  // the menu key
    named(0x3B, false, K::Silent, 0, "f1"),
    named(0x3C, false, K::Silent, 0, "f2"),
    named(0x3D, false, K::Silent, 0, "f3"),
    named(0x3E, false, K::Silent, 0, "f4"),
    named(0x3F, false, K::Silent, 0, "f5"),
    named(0x40, false, K::Silent, 0, "f6"),
    named(0x41, false, K::Silent, 0, "f7"),
    named(0x42, false, K::Silent, 0, "f8"),
    named(0x43, false, K::Silent, 0, "f9"),
    named(0x44, false, K::Silent, 0, "f10"),
    named(0x57, false, K::Silent, 0, "f11"),
    named(0x58, false, K::Silent, 0, "f12"),
    named(0x52, false, K::Keypad, '0', "kp0"),
    named(0x4F, false, K::Keypad, '1', "kp1"),
    named(0x50, false, K::Keypad, '2', "kp2"),
    named(0x51, false, K::Keypad, '3', "kp3"),
    named(0x4B, false, K::Keypad, '4', "kp4"),
    named(0x4C, false, K::Keypad, '5', "kp5"),
    named(0x4D, false, K::Keypad, '6', "kp6"),
    named(0x47, false, K::Keypad, '7', "kp7"),
    named(0x48, false, K::Keypad, '8', "kp8"),
    named(0x49, false, K::Keypad, '9', "kp9"),
    named(0x53, false, K::Keypad, '.', {}),
    named(0x37, false, K::Operator, '*', {}),
    named(0x4A, false, K::Operator, '-', {}),
    named(0x4E, false, K::Operator, '+', {}),
    named(0x35, true, K::Operator, '/', {}),
    named(0x2A, false, K::Modifier, 0, "shift"),
    named(0x36, false, K::Modifier, 0, {}),  // right Shift
    named(0x1D, false, K::Modifier, 0, "ctrl"),
    named(0x1D, true, K::Modifier, 0, {}),   // right Ctrl
    named(0x38, false, K::Modifier, 0, "alt"),
    named(0x38, true, K::Modifier, 0, {}),   // right Alt
    named(0x5B, true, K::Modifier, 0, {}),   // the Windows keys
    named(0x5C, true, K::Modifier, 0, {}),
    named(0x3A, false, K::Modifier, 0, {}),  // Caps Lock
    named(0x45, false, K::Modifier, 0, "numlock"),
    named(0x46, false, K::Modifier, 0, {}),  // Scroll Lock
};

}  // namespace

// The table is a constant with static lifetime, so this span and the pointers returned by the
// lookups below stay valid for the whole run.
std::span<const PcKey> pcKeys() { return kKeys; }

// The code alone is not enough: 0x4B is keypad 4 when not extended and the left arrow when
// extended. Null means the table has no such key.
const PcKey* pcKeyAt(std::uint8_t scanCode, bool extended) {
  for (const PcKey& k : kKeys)
    if (k.scanCode == scanCode && k.extended == extended) return &k;
  return nullptr;
}

const PcKey* pcKeyNamed(std::string_view name) {
  // Many entries have an empty name, so without this test an empty request would match the first
  // of them, the '1' key.
  if (name.empty()) return nullptr;
  for (const PcKey& k : kKeys)
    if (k.name == name) return &k;
  return nullptr;
}

// Only Typing keys are searched, so '4' gives the key in the digit row and never keypad 4, and
// '\r' gives null although Enter sends it. A backslash gives code 0x2B, which stands before 0x56
// in the table.
const PcKey* pcKeyTyping(char c) {
  for (const PcKey& k : kKeys)
    if (k.kind == K::Typing && (k.plain == c || k.shifted == c)) return &k;
  return nullptr;
}

// The order of the tests is the rule: fixed and silent kinds first, then Ctrl with a letter, then
// the keypad, then the layout's character, and the table's own character last. A result of 0 means
// the press types nothing.
char pcCharacter(const PcKey& key, PcModifiers modifiers, std::optional<char> layout) {
  switch (key.kind) {
    // Modifiers and layout are ignored here, so Enter gives '\r' even with Ctrl held or a layout
    // character supplied.
    case K::Fixed: return key.plain;
    case K::Silent:
    case K::Modifier: return 0;
    case K::Typing:
    case K::Keypad:
    case K::Operator: break;
  }
  // Tested before the layout, and on the table's letter, so a Ctrl combination depends on the
  // key's position: Ctrl with the 'c' key gives 1 + 2 = 3 whatever the layout says. With Alt held
  // as well, the key goes on to the layout's character instead.
  if (modifiers.ctrl && !modifiers.alt && key.plain >= 'a' && key.plain <= 'z') {
    return static_cast<char>(1 + (key.plain - 'a'));
  }
  // For the keypad, a missing layout character and a zero one mean the same, and Num Lock decides:
  // keypad 4 gives '4' with it on and 0 with it off. A nonzero layout character passes this line
  // and is returned below without looking at Num Lock.
  if (key.kind == K::Keypad && layout.value_or(0) == 0) return modifiers.numLock ? key.plain : '\0';
  // For typing and operator keys a zero from the layout is an answer, that nothing is typed; only
  // an empty optional falls back to the table.
  if (layout) return *layout;
  return key.kind == K::Typing && modifiers.shift ? key.shifted : key.plain;
}

// Modifier keys produce an event too, with character 0 and the last field true.
KeyEvent pcPress(const PcKey& key, PcModifiers modifiers, std::optional<char> layout) {
  return KeyEvent{key.scanCode, key.extended, pcCharacter(key, modifiers, layout), key.kind == K::Modifier};
}

}  // namespace vortaki
