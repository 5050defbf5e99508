// Mute, screenshots and the pause.
#include "host/window/window_controls.h"

#include <cstdio>
#include <ctime>
#include <string>

#include "host/window/screenshot.h"

namespace vortaki {

std::string WindowControls::hotKey(HotKey key, const Frame& shown) {
  switch (key) {
    case HotKey::Mute:
      audio_.setPlayerMute(!audio_.playerMuted());
      return audio_.playerMuted() ? "sound off" : "sound on";
    case HotKey::Screenshot: {
      std::string error;
      const std::string path = saveScreenshot(shown, picturesFolder(), std::time(nullptr), error);
      if (path.empty()) {
        std::fprintf(stderr, "vortaki: no screenshot: %s\n", error.c_str());
        return "no screenshot";
      }
      std::fprintf(stderr, "vortaki: screenshot saved as %s\n", path.c_str());
      return "screenshot: " + path.substr(path.rfind('/') + 1);
    }
    case HotKey::Pause:
      setPaused(!byPlayer_, byFocus_);
      return "";  // "paused" is held for as long as the pause lasts
    case HotKey::None:
      break;
  }
  return "";
}

void WindowControls::focus(bool inFront) { setPaused(byPlayer_, pauseOnFocusLoss_ && !inFront); }

void WindowControls::setPaused(bool byPlayer, bool byFocus) {
  const bool was = paused();
  byPlayer_ = byPlayer;
  byFocus_ = byFocus;
  if (paused() == was) return;
  if (paused()) {
    // Silence first, then the clock: the output stops where the clock stops.
    audio_.setPaused(true);
    clock_.pause();
    video_.setTitle("VORTAKI (paused)");
  } else {
    clock_.resume();
    audio_.setPaused(false);
    video_.setTitle("VORTAKI");
  }
}

}  // namespace vortaki
