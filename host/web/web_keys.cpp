// From KeyboardEvent.code / .key to PC key presses.
#include "host/web/web_keys.h"

#include <array>
#include <string>

#include "host/keys/pc_keyboard.h"
#include "services/code_page_437.h"

namespace vortaki {

namespace {

// Turns a browser key event into the press a PC keyboard would have delivered, and says which keys
// the browser must leave alone. The physical key's name goes through a fixed table to a scan code
// and extended flag, and these pick the key in the shared keyboard table. The character typed is
// worked out separately, from the event's key value, and the two halves meet in pcPressOf. A name
// that either lookup lacks yields no press at all. Nothing here keeps state between events, so the
// functions may be called in any order.
struct CodeEntry {
  std::string_view code;
  std::uint8_t scanCode;
  // Tells apart two keys that share a scan code: 0x4B is Numpad4 without the flag and ArrowLeft
  // with it, 0x1C is Enter or NumpadEnter.
  bool extended;
};

// The physical keys of a PC keyboard by their KeyboardEvent.code names, by
// their scan codes in the keyboard's table.
constexpr std::array kCodes = {
    CodeEntry{"Escape", 0x01, false},      CodeEntry{"Digit1", 0x02, false},      CodeEntry{"Digit2", 0x03, false},
    CodeEntry{"Digit3", 0x04, false},      CodeEntry{"Digit4", 0x05, false},      CodeEntry{"Digit5", 0x06, false},
    CodeEntry{"Digit6", 0x07, false},      CodeEntry{"Digit7", 0x08, false},      CodeEntry{"Digit8", 0x09, false},
    CodeEntry{"Digit9", 0x0A, false},      CodeEntry{"Digit0", 0x0B, false},      CodeEntry{"Minus", 0x0C, false},
    CodeEntry{"Equal", 0x0D, false},       CodeEntry{"Backspace", 0x0E, false},   CodeEntry{"Tab", 0x0F, false},
    CodeEntry{"KeyQ", 0x10, false},        CodeEntry{"KeyW", 0x11, false},        CodeEntry{"KeyE", 0x12, false},
    CodeEntry{"KeyR", 0x13, false},        CodeEntry{"KeyT", 0x14, false},        CodeEntry{"KeyY", 0x15, false},
    CodeEntry{"KeyU", 0x16, false},        CodeEntry{"KeyI", 0x17, false},        CodeEntry{"KeyO", 0x18, false},
    CodeEntry{"KeyP", 0x19, false},        CodeEntry{"BracketLeft", 0x1A, false}, CodeEntry{"BracketRight", 0x1B, false},
    CodeEntry{"Enter", 0x1C, false},       CodeEntry{"ControlLeft", 0x1D, false}, CodeEntry{"KeyA", 0x1E, false},
    CodeEntry{"KeyS", 0x1F, false},        CodeEntry{"KeyD", 0x20, false},        CodeEntry{"KeyF", 0x21, false},
    CodeEntry{"KeyG", 0x22, false},        CodeEntry{"KeyH", 0x23, false},        CodeEntry{"KeyJ", 0x24, false},
    CodeEntry{"KeyK", 0x25, false},        CodeEntry{"KeyL", 0x26, false},        CodeEntry{"Semicolon", 0x27, false},
    CodeEntry{"Quote", 0x28, false},       CodeEntry{"Backquote", 0x29, false},   CodeEntry{"ShiftLeft", 0x2A, false},
    CodeEntry{"Backslash", 0x2B, false},   CodeEntry{"KeyZ", 0x2C, false},        CodeEntry{"KeyX", 0x2D, false},
    CodeEntry{"KeyC", 0x2E, false},        CodeEntry{"KeyV", 0x2F, false},        CodeEntry{"KeyB", 0x30, false},
    CodeEntry{"KeyN", 0x31, false},        CodeEntry{"KeyM", 0x32, false},        CodeEntry{"Comma", 0x33, false},
    CodeEntry{"Period", 0x34, false},      CodeEntry{"Slash", 0x35, false},       CodeEntry{"ShiftRight", 0x36, false},
    CodeEntry{"NumpadMultiply", 0x37, false}, CodeEntry{"AltLeft", 0x38, false},  CodeEntry{"Space", 0x39, false},
    CodeEntry{"CapsLock", 0x3A, false},    CodeEntry{"F1", 0x3B, false},          CodeEntry{"F2", 0x3C, false},
    CodeEntry{"F3", 0x3D, false},          CodeEntry{"F4", 0x3E, false},          CodeEntry{"F5", 0x3F, false},
    CodeEntry{"F6", 0x40, false},          CodeEntry{"F7", 0x41, false},          CodeEntry{"F8", 0x42, false},
    CodeEntry{"F9", 0x43, false},          CodeEntry{"F10", 0x44, false},         CodeEntry{"NumLock", 0x45, false},
    CodeEntry{"ScrollLock", 0x46, false},  CodeEntry{"Numpad7", 0x47, false},     CodeEntry{"Numpad8", 0x48, false},
    CodeEntry{"Numpad9", 0x49, false},     CodeEntry{"NumpadSubtract", 0x4A, false}, CodeEntry{"Numpad4", 0x4B, false},
    CodeEntry{"Numpad5", 0x4C, false},     CodeEntry{"Numpad6", 0x4D, false},     CodeEntry{"NumpadAdd", 0x4E, false},
    CodeEntry{"Numpad1", 0x4F, false},     CodeEntry{"Numpad2", 0x50, false},     CodeEntry{"Numpad3", 0x51, false},
    CodeEntry{"Numpad0", 0x52, false},     CodeEntry{"NumpadDecimal", 0x53, false}, CodeEntry{"IntlBackslash", 0x56, false},
    CodeEntry{"F11", 0x57, false},         CodeEntry{"F12", 0x58, false},         CodeEntry{"NumpadEnter", 0x1C, true},
    CodeEntry{"ControlRight", 0x1D, true}, CodeEntry{"NumpadDivide", 0x35, true}, CodeEntry{"PrintScreen", 0x37, true},
    CodeEntry{"AltRight", 0x38, true},     CodeEntry{"Home", 0x47, true},         CodeEntry{"ArrowUp", 0x48, true},
    CodeEntry{"PageUp", 0x49, true},       CodeEntry{"ArrowLeft", 0x4B, true},    CodeEntry{"ArrowRight", 0x4D, true},
    CodeEntry{"End", 0x4F, true},          CodeEntry{"ArrowDown", 0x50, true},    CodeEntry{"PageDown", 0x51, true},
    CodeEntry{"Insert", 0x52, true},       CodeEntry{"Delete", 0x53, true},       CodeEntry{"MetaLeft", 0x5B, true},
    CodeEntry{"MetaRight", 0x5C, true},    CodeEntry{"ContextMenu", 0x5D, true},
};

// Matches the whole name, case included. The result points into the constant table, so it stays
// valid and must not be freed; a name not listed, the empty one included, gives nullptr.
const CodeEntry* entryOf(std::string_view code) {
  for (const CodeEntry& e : kCodes) {
    if (e.code == code) return &e;
  }
  return nullptr;
}

// substr cuts the count to what s has, so a string shorter than the prefix simply compares
// unequal.
bool startsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// The one character a key value names ("a", "4", "é"), 0 for a named key
// ("Enter", "ArrowLeft") or a character code page 437 has not.
char typedCharacter(std::string_view key) {
  if (key.empty()) return 0;
  // A string_view need not end in a zero byte. The copy does, and the test for leftover text below
  // relies on that.
  std::string text(key);
  const auto* p = reinterpret_cast<const unsigned char*>(text.c_str());
  // Decoding moves p past one character. For "é", two bytes in UTF-8, p then stands on the final
  // zero; for "Enter" it stands on the "n", so the key counts as a named one.
  const std::uint32_t codepoint = nextCodepoint(p);
  if (*p != 0) return 0;  // more than one code point: a key name
  return cp437Of(codepoint);
}

// The keypad's character with Num Lock on, 0 for none.
char keypadDigit(std::string_view code) {
  if (code == "NumpadDecimal") return '.';
  // The length is tested first, so code[6] exists when it is read. "Numpad4" has six letters and a
  // digit and gives '4'; "NumpadAdd" has nine characters and gives 0.
  if (code.size() == 7 && startsWith(code, "Numpad") && code[6] >= '0' && code[6] <= '9') return code[6];
  return 0;
}

}  // namespace

// Position and character may disagree, and both are kept: on a French layout the key right of Tab
// arrives as code "KeyQ" with key "a", which gives scan code 0x10 and the character 'a'.
std::optional<KeyEvent> pcPressOf(const PageKey& key) {
  const CodeEntry* entry = entryOf(key.code);
  if (entry == nullptr) return std::nullopt;
  const PcKey* pc = pcKeyAt(entry->scanCode, entry->extended);
  // Being listed in kCodes does not guarantee an entry in the keyboard's own table, and the
  // pointer is dereferenced below.
  if (pc == nullptr) return std::nullopt;
  // The browser applies Shift and Num Lock to `key`; the modifier state
  // stands in when a browser names a keypad key some other way.
  return pcPress(*pc, PcModifiers{false, key.ctrl, key.alt, key.numLock}, typedCharacter(key.key));
}

// Goes by the physical key, so the layout does not matter. Ctrl is not looked at, so
// Ctrl+Alt+Enter counts too. onKeyDown asks this before anything else, which lets the toggle work
// while paused or after the game has ended.
bool isFullscreenToggle(const PageKey& key) {
  return key.alt && (key.code == "Enter" || key.code == "NumpadEnter");
}

// Decides only whether the browser's default action is suppressed, not whether the game gets the
// press: onKeyDown has already passed on a letter for which this returns false.
bool pageKeepsKey(const PageKey& key) {
  // Must come before the key tests: Ctrl+1 arrives as "Digit1" and would otherwise be withheld
  // from the browser.
  if (key.ctrl || key.alt) return false;  // the browser's own shortcuts stay
  return key.code == "Space" || key.code == "Tab" || (key.code.size() == 6 && startsWith(key.code, "Digit")) ||
         keypadDigit(key.code) != 0;
}

}  // namespace vortaki
