// The headless host's clock: it jumps from one step, cost or scheduled event
// to the next, delivering keys, taking pictures and advancing the speaker's
// playback on the way.
#include "host/headless_host.h"

#include <algorithm>

#include "host/pacing_costs.h"

namespace vortaki {

HeadlessHost::HeadlessHost(TimeOfDay start) : start_(start) {}

namespace {

// `now + cost` without running past the end of the clock.
Nanos later(Nanos now, Nanos cost) {
  if (cost <= 0) return now;
  return now > HeadlessHost::kNever - cost ? HeadlessHost::kNever : now + cost;
}

}  // namespace

// Requests given out of time order are slotted in after every one due no later,
// so each still happens at its own time.
void HeadlessHost::scheduleKey(Nanos at, const KeyEvent& key) {
  const auto pos = std::upper_bound(keys_.begin(), keys_.end(), at,
                                    [](Nanos t, const ScheduledKey& k) { return t < k.at; });
  keys_.insert(pos, {at, key});
}

void HeadlessHost::scheduleSnapshot(Nanos at, std::function<void()> take) {
  const auto pos = std::upper_bound(snapshots_.begin(), snapshots_.end(), at,
                                    [](Nanos t, const ScheduledSnapshot& s) { return t < s.at; });
  snapshots_.insert(pos, {at, std::move(take)});
}

void HeadlessHost::attach(KeySink* keys, FrameSource* frames, PlaybackClient* playback) {
  keySink_ = keys;
  frames_ = frames;
  playback_ = playback;
}

Nanos HeadlessHost::nextEvent() const {
  Nanos next = stopAt_;
  if (!keys_.empty()) next = std::min(next, keys_.front().at);
  if (!snapshots_.empty()) {
    // A snapshot that is due while the picture is held waits for the next
    // drawing; it sets no deadline of its own.
    const bool blocked = snapshots_.front().at <= now_ && frames_ != nullptr && frames_->frameHeld();
    if (!blocked) next = std::min(next, snapshots_.front().at);
  }
  return next;
}

bool HeadlessHost::advanceTo(Nanos t, bool boundary) {
  now_ = std::max(now_, std::min(t, stopAt_));  // the clock stops at the stop time
  if (playback_ != nullptr) {
    const std::uint64_t tick = nanosToBaseTick(now_);
    if (tick != playedTick_) {
      playedTick_ = tick;
      playback_->advancePlayback(tick);
    }
  }
  bool delivered = false;
  while (!keys_.empty() && keys_.front().at <= now_) {
    const KeyEvent key = keys_.front().key;
    keys_.pop_front();
    if (keySink_ != nullptr) keySink_->press(key);
    delivered = true;
  }
  if (boundary) {
    while (!snapshots_.empty() && snapshots_.front().at <= now_ && (frames_ == nullptr || !frames_->frameHeld())) {
      auto take = std::move(snapshots_.front().take);
      snapshots_.pop_front();
      take();
    }
  }
  if (now_ >= stopAt_) throw ProgramStop{};
  return delivered;
}

void HeadlessHost::spend(Nanos cost) { advanceTo(later(now_, cost), false); }

void HeadlessHost::stepBoundary() { advanceTo(later(now_, pacing::kDispatchPoint), true); }

void HeadlessHost::waitUntil(Nanos deadline) {
  while (now_ < deadline) {
    const Nanos target = std::min(deadline, std::max(now_, nextEvent()));
    // Nothing scheduled can ever end this wait (a wait for a key with no key
    // left and no stop time): the run is over.
    if (target == kNever) throw ProgramStop{};
    if (advanceTo(target, true)) return;  // a key press: the caller re-checks
  }
  advanceTo(now_, true);
}

}  // namespace vortaki
