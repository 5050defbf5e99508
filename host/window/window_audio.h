// The sound output: one square-wave voice through an SDL audio device at
// 48 kHz. The speaker's changes come from the thread that advances it (game
// or playback, one at a time: window_playback.h) through a lock-free ring; the audio callback only pulls them and renders, never
// blocking, never allocating, never running game code. Without a device the
// game plays on silently, its time then kept by the steady clock.
#pragma once

#include <SDL.h>

#include <atomic>
#include <cstdint>

#include "seam/host.h"
#include "host/window/window_clock.h"
#include "host/window/window_sound_ring.h"
#include "services/sound_renderer.h"

namespace vortaki {

class WindowAudio : public SoundSink {
 public:
  explicit WindowAudio(RealClock& clock) : clock_(clock) {}
  ~WindowAudio() override;
  WindowAudio(const WindowAudio&) = delete;
  WindowAudio& operator=(const WindowAudio&) = delete;

  // Opens and starts the device, and makes it the real clock. False when
  // there is none (the game then plays silently).
  bool open();
  bool playing() const { return device_ != 0; }
  // Silence from now on (the close button).
  void mute() { muted_.store(true, std::memory_order_release); }
  // The player's volume, 0..100 (50: the renderer's own level), and mute.
  // The sound goes on underneath: unmuting joins a tone where it has got to.
  void setVolume(int volume) { volume_.store(volume, std::memory_order_release); }
  void setPlayerMute(bool on) { playerMuted_.store(on, std::memory_order_release); }
  bool playerMuted() const { return playerMuted_.load(std::memory_order_acquire); }
  // Paused with the clock: the output is silent and the sound stands still.
  void setPaused(bool on) { paused_.store(on, std::memory_order_release); }
  void close();

  // From the game thread or the playback thread, under the speaker's mutex.
  void sound(std::uint64_t tick, int freqHz) override;

 private:
  struct Change {
    std::int64_t sample;
    int freqHz;
  };
  bool openDevice();
  static void SDLCALL callback(void* self, Uint8* stream, int len);
  void fill(std::int16_t* out, std::size_t n);

  RealClock& clock_;
  SDL_AudioDeviceID device_ = 0;
  // How far behind the real clock the output runs, in samples: a change is
  // reported when its tick has come, and must reach the callback before the
  // device asks for its sample.
  std::int64_t delaySamples_ = 0;
  std::int64_t originSamples_ = 0;
  SpscRing<Change, 1024> ring_;
  SoundRenderer renderer_;  // the callback's own
  std::atomic<bool> muted_{false};
  std::atomic<bool> playerMuted_{false};
  std::atomic<bool> paused_{false};
  std::atomic<int> volume_{50};
};

}  // namespace vortaki
