// The sample renderer alone, as a small module of its own for the page's
// audio thread (web/sound.js): there it renders each block the browser asks
// for, so the sound never waits for the page's thread.
#include <emscripten.h>

#include <cstdint>

#include "services/sound_renderer.h"

namespace {

vortaki::SoundRenderer renderer;
// The browser renders 128 frames at a time; room for more.
std::int16_t block[1024];

}  // namespace

extern "C" {

// Frames come as doubles: exact up to 2^53, and JavaScript numbers.
EMSCRIPTEN_KEEPALIVE void sound_change(double frame, int freqHz) {
  renderer.changeAt(static_cast<std::int64_t>(frame), freqHz);
}

EMSCRIPTEN_KEEPALIVE void sound_skip_to(double frame) { renderer.skipTo(static_cast<std::int64_t>(frame)); }

EMSCRIPTEN_KEEPALIVE double sound_position() { return static_cast<double>(renderer.position()); }

// The next n frames (at most 1024), as signed 16-bit samples.
EMSCRIPTEN_KEEPALIVE const std::int16_t* sound_render(int n) {
  renderer.render(block, n < 0 ? 0 : n > 1024 ? 1024 : static_cast<std::size_t>(n));
  return block;
}

}  // extern "C"
