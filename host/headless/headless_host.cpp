// The headless host's clock: it jumps from one step, cost or scheduled event
// to the next, delivering keys, taking pictures and advancing the speaker's
// playback on the way.
#include "host/headless/headless_host.h"

#include <algorithm>

#include "seam/pacing_costs.h"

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
  updateNextDue();
}

void HeadlessHost::scheduleSnapshot(Nanos at, std::function<void()> take, bool picture) {
  const auto pos = std::upper_bound(snapshots_.begin(), snapshots_.end(), at,
                                    [](Nanos t, const ScheduledSnapshot& s) { return t < s.at; });
  snapshots_.insert(pos, {at, std::move(take), picture});
  updateNextDue();
}

void HeadlessHost::attach(KeySink* keys, FrameSource* frames, PlaybackClient* playback) {
  keySink_ = keys;
  frames_ = frames;
  playback_ = playback;
  updateNextDue();
}

void HeadlessHost::updateNextDue() {
  nextDue_ = stopReached_ ? 0 : stopAt_;
  if (playback_ != nullptr) nextDue_ = std::min(nextDue_, nextTickAt_);
  if (!keys_.empty()) nextDue_ = std::min(nextDue_, keys_.front().at);
  if (!snapshots_.empty()) nextDue_ = std::min(nextDue_, snapshots_.front().at);
}

bool HeadlessHost::blocked(const ScheduledSnapshot& s) const {
  return s.picture && s.at <= now_ && frames_ != nullptr && frames_->frameHeld();
}

Nanos HeadlessHost::clockLimit() const { return stopReached_ ? later(stopAt_, kStopGrace) : stopAt_; }

Nanos HeadlessHost::nextEvent() const {
  Nanos next = clockLimit();
  if (!keys_.empty() && keys_.front().at <= stopAt_) next = std::min(next, keys_.front().at);
  // A picture that is due while its frame is held waits for the next drawing;
  // it sets no deadline of its own.
  for (const ScheduledSnapshot& s : snapshots_) {
    if (blocked(s)) continue;
    next = std::min(next, s.at);
    break;
  }
  return next;
}

void HeadlessHost::takeDueSnapshots() {
  if (snapshots_.empty() || snapshots_.front().at > now_) return;
  for (auto it = snapshots_.begin(); it != snapshots_.end() && it->at <= now_;) {
    if (blocked(*it)) {
      ++it;
      continue;
    }
    auto take = std::move(it->take);
    it = snapshots_.erase(it);
    take();
  }
}

bool HeadlessHost::advanceTo(Nanos t, bool boundary) {
  if (std::max(now_, t) < nextDue_) {
    now_ = std::max(now_, t);
    return false;
  }
  const bool delivered = advanceAndDeliver(t, boundary);
  updateNextDue();
  return delivered;
}

bool HeadlessHost::advanceAndDeliver(Nanos t, bool boundary) {
  const bool arriving = !stopReached_;
  now_ = std::max(now_, std::min(t, clockLimit()));
  if (now_ >= stopAt_) stopReached_ = true;
  if (playback_ != nullptr && now_ >= nextTickAt_) {  // a new base tick has begun
    const std::uint64_t tick = nanosToBaseTick(now_);
    nextTickAt_ = baseTickToNanos(tick + 1);
    playback_->advancePlayback(tick);
  }
  bool delivered = false;
  while (!keys_.empty() && keys_.front().at <= std::min(now_, stopAt_)) {
    const KeyEvent key = keys_.front().key;
    keys_.pop_front();
    if (keySink_ != nullptr) keySink_->press(key);
    delivered = true;
  }
  const bool atStop = stopReached_;
  // Costs are charged after their work, so the moment the stop is reached
  // lies between two operations even when it is no step boundary.
  if (boundary || (arriving && atStop)) takeDueSnapshots();
  if (atStop) {
    const bool pictureWaiting = !snapshots_.empty() && snapshots_.front().at <= stopAt_;
    if (!pictureWaiting || now_ >= clockLimit()) {
      updateNextDue();
      throw ProgramStop{};
    }
  }
  return delivered;
}

void HeadlessHost::spend(Nanos cost) {
  const Nanos t = later(now_, cost);
  if (t < nextDue_) {
    now_ = t;
    return;
  }
  advanceTo(t, false);
}

void HeadlessHost::stepBoundary() {
  // Compared before the step is added (nextDue_ is never below it), so the
  // common case is one addition to the clock: a dispatch point runs at every step.
  if (now_ < nextDue_ - pacing::kDispatchPoint) {
    now_ += pacing::kDispatchPoint;
    return;
  }
  boundaryWithDue();
}

void HeadlessHost::boundaryWithDue() { advanceTo(later(now_, pacing::kDispatchPoint), true); }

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
