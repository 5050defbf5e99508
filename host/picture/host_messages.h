// The host's words to the player, drawn into its overlay: short messages in
// the top right corner for about two seconds ("sound off", "screenshot:
// NAME"), one held there for as long as it lasts ("paused"), and a line at
// the bottom (the controls on a first start, what ends the farewell page).
// White on black boxes, legible on any picture. Times are the host's own
// clock in nanoseconds; nothing here reads a clock.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/picture/overlay.h"
#include "seam/time_base.h"

namespace vortaki {

class HostMessages {
 public:
  static constexpr Nanos kSayFor = 2 * kNanosPerSecond;
  static constexpr Nanos kHintFor = 8 * kNanosPerSecond;
  static constexpr Nanos kForever = INT64_MAX;

  // Off: nothing is drawn at all (the player's `overlay = no`).
  explicit HostMessages(bool enabled = true) : enabled_(enabled) {}

  // A short message until now + kSayFor; a new one takes its place.
  void say(std::string text, Nanos now) { said_ = {std::move(text), now + kSayFor}; }
  // A message held until released (empty text releases), above the short one.
  void hold(std::string text) { held_ = std::move(text); }
  // The bottom line until `until` (kForever: until replaced; empty text clears).
  void setLine(std::string text, Nanos until) { line_ = {std::move(text), until}; }

  // Draws the messages as they stand at `now` into `overlay`, cleared first,
  // when they differ from what it holds (or its height changed); true then.
  bool draw(Overlay& overlay, Nanos now);
  // The next moment a message runs out by itself, if any.
  std::optional<Nanos> nextChange(Nanos now) const;

 private:
  struct Timed {
    std::string text;
    Nanos until = 0;
  };
  std::vector<std::string> visible(Nanos now) const;

  bool enabled_;
  Timed said_, line_;
  std::string held_;
  std::vector<std::string> drawn_;  // what the overlay shows: the corner's lines, then the bottom line
  int drawnHeight_ = 0;
};

}  // namespace vortaki
