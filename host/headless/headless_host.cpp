// The headless host's clock: it jumps from one step, cost or scheduled event
// to the next, delivering keys, taking pictures and advancing the speaker's
// playback on the way.
#include "host/headless/headless_host.h"

#include <algorithm>

#include "seam/pacing_costs.h"

namespace vortaki {

HeadlessHost::HeadlessHost(TimeOfDay start) : start_(start) {}

// Requests given out of time order are slotted in after every one due no later,
// so each still happens at its own time.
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
  nextDue_ = stopReached_ ? 0 : timeline_.stopTime();
  if (playback_ != nullptr) nextDue_ = std::min(nextDue_, nextTickAt_);
  nextDue_ = std::min(nextDue_, timeline_.nextKeyAt());
  if (!snapshots_.empty()) nextDue_ = std::min(nextDue_, snapshots_.front().at);
}

bool HeadlessHost::blocked(const ScheduledSnapshot& s) const {
  return s.picture && s.at <= timeline_.now() && frames_ != nullptr && frames_->frameHeld();
}

Nanos HeadlessHost::clockLimit() const {
  return stopReached_ ? EmulatedTimeline::later(timeline_.stopTime(), kStopGrace) : timeline_.stopTime();
}

Nanos HeadlessHost::nextEvent() const {
  Nanos next = clockLimit();
  if (timeline_.nextKeyAt() <= timeline_.stopTime()) next = std::min(next, timeline_.nextKeyAt());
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
  // A snapshot may schedule the next one, which invalidates every iterator
  // of the list: it is looked at afresh after each.
  for (;;) {
    auto it = snapshots_.begin();
    while (it != snapshots_.end() && it->at <= timeline_.now() && blocked(*it)) ++it;
    if (it == snapshots_.end() || it->at > timeline_.now()) return;
    auto take = std::move(it->take);
    snapshots_.erase(it);
    take();
  }
}

bool HeadlessHost::advanceTo(Nanos t, bool boundary) {
  if (std::max(timeline_.now(), t) < nextDue_) {
    timeline_.moveTo(t);
    return false;
  }
  const bool delivered = advanceAndDeliver(t, boundary);
  updateNextDue();
  return delivered;
}

bool HeadlessHost::advanceAndDeliver(Nanos t, bool boundary) {
  const bool arriving = !stopReached_;
  timeline_.moveTo(std::min(t, clockLimit()));
  if (timeline_.stopReached()) stopReached_ = true;
  if (playback_ != nullptr && timeline_.now() >= nextTickAt_) {  // a new base tick has begun
    const std::uint64_t tick = nanosToBaseTick(timeline_.now());
    nextTickAt_ = baseTickToNanos(tick + 1);
    playback_->advancePlayback(tick);
  }
  const bool delivered = timeline_.endCall([this](Nanos, const KeyEvent& key) {
    if (keySink_ != nullptr) keySink_->press(key);
  });
  const bool atStop = stopReached_;
  // Costs are charged after their work, so the moment the stop is reached
  // lies between two operations even when it is no step boundary.
  if (boundary || (arriving && atStop)) takeDueSnapshots();
  if (atStop) {
    const bool pictureWaiting = !snapshots_.empty() && snapshots_.front().at <= timeline_.stopTime();
    if (!pictureWaiting || timeline_.now() >= clockLimit()) {
      updateNextDue();
      throw ProgramStop{};
    }
  }
  return delivered;
}

void HeadlessHost::spend(Nanos cost) {
  const Nanos t = EmulatedTimeline::later(timeline_.now(), cost);
  if (t < nextDue_) {
    timeline_.moveTo(t);
    return;
  }
  advanceTo(t, false);
}

void HeadlessHost::stepBoundary() {
  // Compared before the step is added (nextDue_ is never below it), so the
  // common case is one addition to the clock: a dispatch point runs at every step.
  if (timeline_.now() < nextDue_ - pacing::kDispatchPoint) {
    timeline_.step();
    return;
  }
  boundaryWithDue();
}

void HeadlessHost::boundaryWithDue() {
  advanceTo(EmulatedTimeline::later(timeline_.now(), pacing::kDispatchPoint), true);
}

void HeadlessHost::waitUntil(Nanos deadline) {
  while (timeline_.now() < deadline) {
    const Nanos target = std::min(deadline, std::max(timeline_.now(), nextEvent()));
    // Nothing scheduled can ever end this wait (a wait for a key with no key
    // left and no stop time): the run is over.
    if (target == kNever) throw ProgramStop{};
    if (advanceTo(target, true)) return;  // a key press: the caller re-checks
  }
  advanceTo(timeline_.now(), true);
}

}  // namespace vortaki
