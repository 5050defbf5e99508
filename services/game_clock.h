// The time of day in seconds, and a sleep that a key press cuts short.
#pragma once

#include "host/host.h"

namespace vortaki {

class Keyboard;

class GameClock {
 public:
  GameClock(Host& host, Keyboard& keyboard);

  // Seconds since midnight with hundredths, as a 32-bit float; wraps at midnight.
  float seconds() const;
  // Wait 18n + round(n/5) clock ticks, or until a key is pressed; n = 0 waits for a key.
  void sleep(int n);

 private:
  Host& host_;
  Keyboard& keyboard_;
};

}  // namespace vortaki
