// Any music string: it plays or raises GameError 5, and the music state it
// leaves stays within its ranges, whatever came before the bad command.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "services/game_error.h"
#include "services/music_string.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vortaki;
  MusicState state;
  try {
    parseMusic(std::string_view(reinterpret_cast<const char*>(data), size), state, [](const ToneEntry&) {});
  } catch (const GameError& e) {
    if (e.code() != kIllegalFunctionCall) __builtin_trap();
  }
  const bool inRange = state.tempo >= 32 && state.tempo <= 255 && state.noteLength >= 1 && state.noteLength <= 64 &&
                       state.octave >= 0 && state.octave <= 6;
  if (!inRange) __builtin_trap();
  return 0;
}
