// The host's own controls, beside the game: mute, screenshots, and the pause
// that freezes the whole emulated machine (its clock, so the game, the
// stage's time and the tone queue; and the sound output), by the Pause key
// or Alt+P, or while the window is in the background when the player asks.
// Main thread only.
#pragma once

#include <string>

#include "seam/frame.h"
#include "host/window/window_audio.h"
#include "host/window/window_clock.h"
#include "host/window/window_keys.h"
#include "host/window/window_video.h"

namespace vortaki {

class WindowControls {
 public:
  WindowControls(RealClock& clock, WindowAudio& audio, WindowVideo& video, bool pauseOnFocusLoss)
      : clock_(clock), audio_(audio), video_(video), pauseOnFocusLoss_(pauseOnFocusLoss) {}
  ~WindowControls() { setPaused(false, false); }
  WindowControls(const WindowControls&) = delete;
  WindowControls& operator=(const WindowControls&) = delete;

  // `shown`: the picture in the window, for a screenshot. Returns what the
  // player is told over the picture ("sound off", "screenshot: NAME"), or empty.
  std::string hotKey(HotKey key, const Frame& shown);
  // The window came to the front or went to the background (or was
  // minimized or restored).
  void focus(bool inFront);
  // While paused no key reaches the game.
  bool paused() const { return byPlayer_ || byFocus_; }

 private:
  void setPaused(bool byPlayer, bool byFocus);

  RealClock& clock_;
  WindowAudio& audio_;
  WindowVideo& video_;
  const bool pauseOnFocusLoss_;
  bool byPlayer_ = false, byFocus_ = false;
};

}  // namespace vortaki
