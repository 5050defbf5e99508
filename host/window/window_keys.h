// SDL keyboard events as the PC keyboard would have delivered them: a key
// press with its set-1 scan code, the extended prefix of the cursor block,
// and the character the player's layout types. A key-down and the text
// event that follows it make one press; the text decides the character.
#pragma once

#include <SDL.h>

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "host/keys/game_key.h"
#include "seam/key_event.h"
#include "host/keys/pc_keyboard.h"

namespace vortaki {

// The PC key (host/keys/pc_keyboard.h) of an SDL key; null for keys the PC
// keyboard did not have.
const PcKey* pcKeyOf(SDL_Scancode scancode);

class KeyTranslator {
 public:
  using Sink = std::function<void(const KeyEvent&)>;
  explicit KeyTranslator(Sink sink) : sink_(std::move(sink)) {}

  // From now on `scancode` sends `key` instead of its own press.
  void bind(SDL_Scancode scancode, GameKey key);

  // `textActive`: whether SDL sends text events (SDL_IsTextInputActive).
  void keyDown(SDL_Scancode scancode, Uint16 mod, bool textActive);
  void text(const char* utf8);
  // End of a batch of events: a key still waiting for its text has none.
  void flush();
  // A key the host kept for itself: the text it types is no press either.
  void swallow();

 private:
  void emit(const KeyEvent& key) { sink_(key); }
  void flushOne(KeyEvent key);

  Sink sink_;
  std::array<std::optional<GameKey>, SDL_NUM_SCANCODES> bindings_{};
  // A key-down whose character may still come as a text event.
  std::optional<KeyEvent> pending_;
  char fallback_ = 0;           // its character when no text comes
  bool keepCharacter_ = false;  // its text is dropped: a bound key, or a hot key
};

// The key of an SDL key name ("Left", "z", "Keypad 4"), any case;
// SDL_SCANCODE_UNKNOWN for none.
SDL_Scancode scancodeOfName(std::string_view name);

// Shift, Ctrl, Alt, the Windows keys and the lock keys.
bool isModifierKey(SDL_Scancode scancode);

// Alt+Enter: the host's own fullscreen toggle, never passed to the game.
bool isFullscreenToggle(SDL_Scancode scancode, Uint16 mod);

// The host's other keys, never passed to the game either.
enum class HotKey { None, Mute, Screenshot, Pause };
HotKey hotKeyOf(SDL_Scancode scancode, Uint16 mod);

}  // namespace vortaki
