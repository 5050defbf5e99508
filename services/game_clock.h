// The time of day in seconds, a sleep that a key press cuts short, and the
// wait for the display's next frame.
#pragma once

#include "seam/host.h"

namespace vortaki {

class Keyboard;

class GameClock {
 public:
  GameClock(Host& host, Keyboard& keyboard);

  // Seconds since midnight with hundredths, as a 32-bit float; wraps at midnight.
  float seconds() const;
  // Wait 18n + round(n/5) clock ticks, or until a key is pressed; n = 0 waits for a key.
  void sleep(int n);
  // Wait for the next display frame tick (1/60 s): the vertical retrace.
  void waitForFrame();

 private:
  Host& host_;
  Keyboard& keyboard_;
};

}  // namespace vortaki
