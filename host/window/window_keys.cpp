// From SDL scancodes and text events to PC key presses.
#include "host/window/window_keys.h"

#include <cstring>
#include <optional>

#include "services/code_page_437.h"

namespace vortaki {

namespace {

// A set-1 code with its prefix flag. The flag is needed because the cursor block and the keypad
// share codes: Up and keypad 8 are both 0x48, and only `extended` tells them apart.
struct Scan {
  std::uint8_t code;
  bool extended;
};
constexpr Scan plain(std::uint8_t code) { return {code, false}; }
constexpr Scan prefixed(std::uint8_t code) { return {code, true}; }

// The scan code of an SDL key, in SDL's names.
std::optional<Scan> scanOf(SDL_Scancode s) {
  if (s >= SDL_SCANCODE_A && s <= SDL_SCANCODE_Z) {
    // A..Z in scan-code order of the three letter rows.
    static constexpr std::uint8_t kLetters[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                                  0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                                  0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
    // SDL numbers A to Z consecutively, so the distance from A is the index: S is 18 places on and
    // gives 0x1F.
    return plain(kLetters[s - SDL_SCANCODE_A]);
  }
  // SDL puts 0 after 9, as the PC's top row does, so one offset serves all ten digits: 1 gives
  // 0x02 and 0, nine places on, gives 0x0B.
  if (s >= SDL_SCANCODE_1 && s <= SDL_SCANCODE_0) return plain(static_cast<std::uint8_t>(0x02 + (s - SDL_SCANCODE_1)));
  // The run stops at F10 (0x3B + 9 = 0x44); F11 and F12 do not continue it and have cases of their
  // own below.
  if (s >= SDL_SCANCODE_F1 && s <= SDL_SCANCODE_F10) return plain(static_cast<std::uint8_t>(0x3B + (s - SDL_SCANCODE_F1)));
  switch (s) {
    case SDL_SCANCODE_ESCAPE: return plain(0x01);
    case SDL_SCANCODE_MINUS: return plain(0x0C);
    case SDL_SCANCODE_EQUALS: return plain(0x0D);
    case SDL_SCANCODE_BACKSPACE: return plain(0x0E);
    case SDL_SCANCODE_TAB: return plain(0x0F);
    case SDL_SCANCODE_LEFTBRACKET: return plain(0x1A);
    case SDL_SCANCODE_RIGHTBRACKET: return plain(0x1B);
    case SDL_SCANCODE_RETURN: return plain(0x1C);
    case SDL_SCANCODE_LCTRL: return plain(0x1D);
    case SDL_SCANCODE_SEMICOLON: return plain(0x27);
    case SDL_SCANCODE_APOSTROPHE: return plain(0x28);
    case SDL_SCANCODE_GRAVE: return plain(0x29);
    case SDL_SCANCODE_LSHIFT: return plain(0x2A);
    case SDL_SCANCODE_BACKSLASH: return plain(0x2B);
    case SDL_SCANCODE_NONUSHASH: return plain(0x2B);
    case SDL_SCANCODE_COMMA: return plain(0x33);
    case SDL_SCANCODE_PERIOD: return plain(0x34);
    case SDL_SCANCODE_SLASH: return plain(0x35);
    case SDL_SCANCODE_RSHIFT: return plain(0x36);
    case SDL_SCANCODE_KP_MULTIPLY: return plain(0x37);
    case SDL_SCANCODE_LALT: return plain(0x38);
    case SDL_SCANCODE_SPACE: return plain(0x39);
    case SDL_SCANCODE_CAPSLOCK: return plain(0x3A);
    case SDL_SCANCODE_NUMLOCKCLEAR: return plain(0x45);
    case SDL_SCANCODE_SCROLLLOCK: return plain(0x46);
    case SDL_SCANCODE_KP_7: return plain(0x47);
    case SDL_SCANCODE_KP_8: return plain(0x48);
    case SDL_SCANCODE_KP_9: return plain(0x49);
    case SDL_SCANCODE_KP_MINUS: return plain(0x4A);
    case SDL_SCANCODE_KP_4: return plain(0x4B);
    case SDL_SCANCODE_KP_5: return plain(0x4C);
    case SDL_SCANCODE_KP_6: return plain(0x4D);
    case SDL_SCANCODE_KP_PLUS: return plain(0x4E);
    case SDL_SCANCODE_KP_1: return plain(0x4F);
    case SDL_SCANCODE_KP_2: return plain(0x50);
    case SDL_SCANCODE_KP_3: return plain(0x51);
    case SDL_SCANCODE_KP_0: return plain(0x52);
    case SDL_SCANCODE_KP_PERIOD: return plain(0x53);
    case SDL_SCANCODE_NONUSBACKSLASH: return plain(0x56);
    case SDL_SCANCODE_F11: return plain(0x57);
    case SDL_SCANCODE_F12: return plain(0x58);
    case SDL_SCANCODE_KP_ENTER: return prefixed(0x1C);
    case SDL_SCANCODE_RCTRL: return prefixed(0x1D);
    case SDL_SCANCODE_KP_DIVIDE: return prefixed(0x35);
    case SDL_SCANCODE_PRINTSCREEN: return prefixed(0x37);
    case SDL_SCANCODE_RALT: return prefixed(0x38);
    case SDL_SCANCODE_HOME: return prefixed(0x47);
    case SDL_SCANCODE_UP: return prefixed(0x48);
    case SDL_SCANCODE_PAGEUP: return prefixed(0x49);
    case SDL_SCANCODE_LEFT: return prefixed(0x4B);
    case SDL_SCANCODE_RIGHT: return prefixed(0x4D);
    case SDL_SCANCODE_END: return prefixed(0x4F);
    case SDL_SCANCODE_DOWN: return prefixed(0x50);
    case SDL_SCANCODE_PAGEDOWN: return prefixed(0x51);
    case SDL_SCANCODE_INSERT: return prefixed(0x52);
    case SDL_SCANCODE_DELETE: return prefixed(0x53);
    case SDL_SCANCODE_LGUI: return prefixed(0x5B);
    case SDL_SCANCODE_RGUI: return prefixed(0x5C);
    case SDL_SCANCODE_APPLICATION: return prefixed(0x5D);
    // Pause also ends up here; hotKeyOf takes it by its SDL scancode, without a PC key.
    default: return std::nullopt;
  }
}

}  // namespace

const PcKey* pcKeyOf(SDL_Scancode s) {
  const std::optional<Scan> scan = scanOf(s);
  return scan ? pcKeyAt(scan->code, scan->extended) : nullptr;
}

// A key without a PC counterpart counts as no modifier, so on the farewell page it closes the
// window as a letter does.
bool isModifierKey(SDL_Scancode s) {
  const PcKey* pc = pcKeyOf(s);
  return pc != nullptr && pc->kind == PcKeyKind::Modifier;
}

bool isFullscreenToggle(SDL_Scancode scancode, Uint16 mod) {
  return (scancode == SDL_SCANCODE_RETURN || scancode == SDL_SCANCODE_KP_ENTER) && (mod & KMOD_ALT) != 0;
}

// SDL wants a terminated C string, which a string_view does not promise, hence the copy.
SDL_Scancode scancodeOfName(std::string_view name) {
  return SDL_GetScancodeFromName(std::string(name).c_str());
}

HotKey hotKeyOf(SDL_Scancode scancode, Uint16 mod) {
  // Tested before Alt, so Pause works with or without it, while the letters below need Alt held.
  if (scancode == SDL_SCANCODE_PAUSE) return HotKey::Pause;
  if ((mod & KMOD_ALT) == 0) return HotKey::None;
  switch (scancode) {
    case SDL_SCANCODE_M: return HotKey::Mute;
    case SDL_SCANCODE_S: return HotKey::Screenshot;
    case SDL_SCANCODE_P: return HotKey::Pause;
    default: return HotKey::None;
  }
}

void KeyTranslator::bind(SDL_Scancode scancode, GameKey key) {
  // SDL_SCANCODE_UNKNOWN, which scancodeOfName gives for an unknown name, is dropped here, and the
  // upper bound keeps the index inside the array. Binding a key again replaces its earlier
  // binding.
  if (scancode > SDL_SCANCODE_UNKNOWN && scancode < SDL_NUM_SCANCODES) bindings_[scancode] = key;
}

// Sends the key still waiting, then leaves an empty press in its place, so that the hot key's text
// finds something to be dropped against instead of becoming a press of its own.
void KeyTranslator::swallow() {
  flush();
  pending_ = KeyEvent{};
  keepCharacter_ = true;
}

void KeyTranslator::keyDown(SDL_Scancode scancode, Uint16 mod, bool textActive) {
  // A key still waiting has had no text by now, so it goes out first; otherwise it would be
  // overwritten below and lost.
  flush();
  if (scancode > SDL_SCANCODE_UNKNOWN && scancode < SDL_NUM_SCANCODES && bindings_[scancode]) {
    // Its own text, if it types any, is dropped.
    pending_ = boundKeyEvent(*bindings_[scancode]);
    // flushOne() writes fallback_ into the press, so the bound key's own character is stored there
    // to survive it.
    fallback_ = pending_->character;
    keepCharacter_ = true;
    return;
  }
  const PcKey* pc = pcKeyOf(scancode);
  if (pc == nullptr) return;  // a key the PC had not: only its text, if any, reaches the game
  // While text events come, the character comes in the one right behind
  // (Num Lock as SDL last read it may be stale, so the text decides); this
  // is what the key types when none comes.
  const PcModifiers modifiers{(mod & KMOD_SHIFT) != 0, (mod & KMOD_CTRL) != 0, (mod & KMOD_ALT) != 0,
                              !textActive && (mod & KMOD_NUM) != 0};
  const KeyEvent key = pcPress(*pc, modifiers, textActive ? std::optional<char>('\0') : std::nullopt);
  // These do not wait for text. pending_ is empty after the flush above, so text that followed one
  // would go out as a separate press.
  if (pc->kind == PcKeyKind::Modifier || pc->kind == PcKeyKind::Fixed || pc->kind == PcKeyKind::Silent) {
    emit(key);
    return;
  }
  const char fallback = key.character;
  // The scan code is settled and only the character is open. The key at A's place waits as 0x1E;
  // if the text is "q", as on a French layout, it goes out as 0x1E with 'q'.
  pending_ = key;
  fallback_ = fallback;
  keepCharacter_ = false;
}

void KeyTranslator::text(const char* utf8) {
  if (utf8 == nullptr) return;
  const auto* p = reinterpret_cast<const unsigned char*>(utf8);
  while (*p != 0) {
    // One event may hold several characters: the first completes the waiting key, and later ones
    // find none waiting.
    const char c = cp437Of(nextCodepoint(p));
    if (pending_) {
      // The key-down's own text: one press, never a second one from the text.
      KeyEvent key = *pending_;
      // Emptied before the sink is called, so the press cannot be sent twice.
      pending_.reset();
      if (keepCharacter_) {
        // A bound key's or a hot key's text: the press was made without it.
        keepCharacter_ = false;
        flushOne(key);
        continue;
      }
      key.character = c;
      emit(key);
    } else if (c != 0) {
      // Text with no key waiting, such as that of a key the PC had not, is sent with no scan code;
      // a zero character is not sent at all.
      emit(KeyEvent{0, false, c, false});
    }
  }
}

// The main loop calls this once SDL's queue is drained, so a key without text waits no longer than
// its batch of events.
void KeyTranslator::flush() {
  if (!pending_) return;
  KeyEvent key = *pending_;
  pending_.reset();
  keepCharacter_ = false;
  flushOne(key);
}

void KeyTranslator::flushOne(KeyEvent key) {
  // A hot key leaves an empty press behind: nothing to send.
  if (key.scanCode == 0) return;
  // fallback_ still belongs to this key, as both callers take it straight from pending_. After a
  // hot key it may hold an older key's character, which the return above keeps from being used.
  key.character = fallback_;
  emit(key);
}

}  // namespace vortaki
