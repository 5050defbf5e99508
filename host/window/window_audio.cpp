// The SDL audio device, its callback, and the way the speaker's changes get there.
#include "host/window/window_audio.h"

#include <algorithm>
#include <cstring>

namespace vortaki {

namespace {

// 512 samples at 48 kHz: 10.7 ms per callback. The output runs one chunk
// plus the margin (15.7 ms) behind the real clock; with the device's own
// buffer that stays within 30 ms.
constexpr Uint16 kChunkSamples = 512;
// Room for the playback thread's period (two base ticks, 3.4 ms) and its
// wake-up: 5 ms.
constexpr std::int64_t kPlaybackMargin = 240;
// The volume at which samples go out as the renderer made them.
constexpr int kLevelVolume = 50;

}  // namespace

WindowAudio::~WindowAudio() { close(); }

bool WindowAudio::open() {
  if (SDL_WasInit(SDL_INIT_AUDIO) == 0 && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  if (!openDevice()) {
    // Silent play: let go of the audio subsystem and its hot-plug thread.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  return true;
}

bool WindowAudio::openDevice() {
  // The dummy driver calls back faster than real time: no clock to trust.
  const char* driver = SDL_GetCurrentAudioDriver();
  if (driver == nullptr || std::strcmp(driver, "dummy") == 0) return false;
  SDL_AudioSpec want{};
  want.freq = static_cast<int>(kSampleRate);
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = kChunkSamples;
  want.callback = &WindowAudio::callback;
  want.userdata = this;
  SDL_AudioSpec have{};
  // No changes allowed: SDL converts to the device for us, and our sample
  // positions stay those of 48 kHz.
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (device_ == 0) return false;
  const std::int64_t chunk = have.samples > 0 ? have.samples : kChunkSamples;
  delaySamples_ = chunk + kPlaybackMargin;
  clock_.useAudio(chunk);
  const Nanos origin = clock_.audioOrigin();
  originSamples_ = origin / 1000 * kSampleRate / 1'000'000;  // microseconds first: no overflow
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

void WindowAudio::close() {
  if (device_ == 0) return;
  SDL_CloseAudioDevice(device_);
  device_ = 0;
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void WindowAudio::sound(std::uint64_t tick, int freqHz) {
  if (device_ == 0) return;
  // Time the clock skipped (a stall of the game) moves the sound as much later.
  const Change change{baseTickToSample(tick) + clock_.skippedSamples() - originSamples_ + delaySamples_, freqHz};
  // A full ring (1024 changes the callback has not yet taken) drops this one:
  // neither side may wait for the other.
  ring_.push(change);
}

void SDLCALL WindowAudio::callback(void* self, Uint8* stream, int len) {
  static_cast<WindowAudio*>(self)->fill(reinterpret_cast<std::int16_t*>(stream),
                                        static_cast<std::size_t>(len > 0 ? len : 0) / sizeof(std::int16_t));
}

void WindowAudio::fill(std::int16_t* out, std::size_t n) {
  clock_.audioCallback(renderer_.position());
  while (const Change* c = ring_.front()) {
    renderer_.changeAt(c->sample, c->freqHz);
    ring_.pop();
  }
  if (paused_.load(std::memory_order_acquire)) {
    std::memset(out, 0, n * sizeof(std::int16_t));
    return;
  }
  if (muted_.load(std::memory_order_acquire) || playerMuted_.load(std::memory_order_acquire)) {
    std::memset(out, 0, n * sizeof(std::int16_t));
    renderer_.skipTo(renderer_.position() + static_cast<std::int64_t>(n));
    return;
  }
  renderer_.render(out, n);
  const int volume = volume_.load(std::memory_order_acquire);
  if (volume != kLevelVolume) {
    for (std::size_t i = 0; i < n; ++i) {
      const int scaled = out[i] * volume / kLevelVolume;
      out[i] = static_cast<std::int16_t>(std::clamp(scaled, -32767, 32767));
    }
  }
}

}  // namespace vortaki
