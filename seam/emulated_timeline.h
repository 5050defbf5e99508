// The emulated machine's one timeline, shared by every host: the emulated
// clock and what it costs, the keys and the moments they reach the game, the
// stop time, and what a stall does. A host adds only how it waits for real
// time (not at all, a sleep, a yield to the browser). Game thread only.
//
// The rule that makes a game replay byte for byte lives here:
// - the clock moves by the cost table (pacing_costs.h) and by waits, never
//   by the real clock: a stall holds the real clock back instead;
// - a scheduled key (a script's, a recording's) reaches the game at the end
//   of the first host call whose emulated time reaches the key's;
// - a live key (the player's) reaches it at the end of the first host call
//   later than the previous one, stamped with that call's time: scheduled
//   at that time, it arrives at the very same call;
// - a wait ends early at the next scheduled key or the stop, and a wait a
//   live key cuts short ends strictly after it began.
#pragma once

#include <algorithm>
#include <cstddef>
#include <deque>
#include <limits>
#include <vector>

#include "seam/key_event.h"
#include "seam/pacing_costs.h"
#include "seam/time_base.h"

namespace vortaki {

// A key press at an emulated time: one line of a key script or a recording.
struct TimedKey {
  Nanos at;
  KeyEvent key;
};

class EmulatedTimeline {
 public:
  static constexpr Nanos kNever = std::numeric_limits<Nanos>::max();

  Nanos now() const { return now_; }

  // `now + cost` without running past the end of the clock (kNever).
  static Nanos later(Nanos now, Nanos cost) {
    if (cost <= 0) return now;
    return now > kNever - cost ? kNever : now + cost;
  }

  // Charges the emulated cost of work just done; the clock stops at kNever.
  void charge(Nanos cost) { now_ = later(now_, cost); }
  // One dispatch point: a step of a game routine. The hottest call of all.
  void step() { now_ = now_ > kNever - pacing::kDispatchPoint ? kNever : now_ + pacing::kDispatchPoint; }
  // Moves the clock to `t` (the end of a wait); never backwards.
  void moveTo(Nanos t) { now_ = std::max(now_, t); }

  // A key that reaches the game at the first host call whose time reaches
  // `at`. Keys for the same moment arrive in the order given, whatever
  // order the moments are given in.
  void schedule(Nanos at, const KeyEvent& key);
  void schedule(const std::vector<TimedKey>& keys) {
    for (const TimedKey& k : keys) schedule(k.at, k.key);
  }
  // The moment of the next scheduled key, kNever when none is left.
  Nanos nextKeyAt() const { return scheduled_.empty() ? kNever : scheduled_.front().at; }

  // A key the player pressed: it takes the time of the call that hands it over.
  void press(const KeyEvent& key) { live_.push_back(key); }
  // A live key is waiting for its call.
  bool liveWaiting() const { return !live_.empty(); }
  // Live keys pressed now would be handed over at the end of this call.
  bool takesLiveKeys() const { return now_ > lastCall_; }

  // Every host call ends here: hands `hand(at, key)` each key due, the
  // scheduled ones up to the stop and then the live ones. True when any was.
  template <class Hand>
  bool endCall(Hand&& hand) {
    bool handed = false;
    if (!scheduled_.empty() && scheduled_.front().at <= std::min(now_, stopAt_)) handed = handScheduled(hand);
    if (!live_.empty() && takesLiveKeys()) {
      handing_.swap(live_);
      for (const KeyEvent& key : handing_) hand(now_, key);
      handing_.clear();
      handed = true;
    }
    lastCall_ = now_;
    return handed;
  }

  // The program stops once the clock reaches `at`; no key arrives after it.
  void stopAt(Nanos at) { stopAt_ = at; }
  Nanos stopTime() const { return stopAt_; }
  bool stopReached() const { return now_ >= stopAt_; }

  // Where a wait for `deadline` ends unless a live key comes first: at the
  // deadline, or earlier at the next scheduled key or the stop.
  Nanos waitEnd(Nanos deadline) const { return std::min({deadline, nextKeyAt(), stopAt_}); }
  // Where a wait begun at `start` ends when a live key cut it short at real
  // time `real`: then, but strictly after the start (a key stamped with the
  // start would belong to the call before) and no later than the deadline.
  static Nanos keyEndsWaitAt(Nanos start, Nanos real, Nanos deadline) {
    return std::clamp(real, std::min(start + 1, deadline), deadline);
  }

  // A stall: the real clock is more than `maxBehind` past the emulated one.
  // Returns how far the host must hold its real clock back so that the two
  // agree again (0: no stall). The emulated clock is never moved by it, so
  // the run stays the one a replay gives, and no burst follows.
  Nanos stallBy(Nanos real, Nanos maxBehind) const { return now_ < real - maxBehind ? real - now_ : 0; }

 private:
  template <class Hand>
  bool handScheduled(Hand& hand) {
    const Nanos until = std::min(now_, stopAt_);
    while (!scheduled_.empty() && scheduled_.front().at <= until) {
      const KeyEvent key = scheduled_.front().key;
      scheduled_.pop_front();
      hand(now_, key);
    }
    return true;
  }

  Nanos now_ = 0;
  Nanos lastCall_ = 0;  // the emulated time at the end of the previous host call
  Nanos stopAt_ = kNever;
  std::deque<TimedKey> scheduled_;
  std::vector<KeyEvent> live_;
  std::vector<KeyEvent> handing_;
};

}  // namespace vortaki
