// The web host's pacing, waits, pictures and playback.
#include "host/web/web_host.h"

#include <algorithm>
#include <utility>

#include "seam/pacing_costs.h"

namespace vortaki {

namespace {

// The page's clock is read at most this often of emulated time outside
// waits, so the game's steps stay cheap.
constexpr Nanos kPaceQuantum = 250'000;
// While the game only polls (nothing sounding), it yields long: until a key
// comes or the page's clock is this far past the emulated one; then it
// catches up in one go, within the stall limit (kMaxBehind), as the window does.
constexpr Nanos kLongYieldBehind = 16'000'000;
// Fast forward yields to the page this often, by the page's clock.
constexpr Nanos kFastSlice = 16'000'000;
// Pictures shown at waits come at most this often of the page's time: a
// display frame less its timers' jitter.
constexpr Nanos kPresentEvery = 12'000'000;

}  // namespace

WebHost::WebHost(Page& page, SoundSink& sound, TimeOfDay start, Presenter present)
    : page_(page), sound_(sound), start_(start), present_(std::move(present)) {}

void WebHost::checkStop() const {
  if (stop_) throw ProgramStop{};
}

Nanos WebHost::toStop(Nanos cost) const {
  // A recording's stop ends the call that reaches it at the very moment, as
  // in the replay.
  const Nanos stop = timeline_.stopTime();
  return stop == EmulatedTimeline::kNever ? cost : std::clamp<Nanos>(stop - now(), 0, cost);
}

void WebHost::spend(Nanos cost) {
  checkStop();
  timeline_.charge(toStop(cost));
  if (now() - lastPaced_ >= kPaceQuantum) pace(false);
  endCall();
}

void WebHost::stepBoundary() {
  checkStop();
  timeline_.charge(toStop(pacing::kDispatchPoint));
  if (frameWanted_ && canPresent()) present();
  if (now() - lastPaced_ >= kPaceQuantum) pace(true);
  endCall();
}

void WebHost::endCall() {
  timeline_.endCall([this](Nanos at, const KeyEvent& key) {
    if (keys_ == nullptr) return;
    keys_->press(key);
    pressTimes_.push_back(at);
    if (observer_) observer_(at, key);
  });
  if (timeline_.stopReached()) throw ProgramStop{};
}

void WebHost::skipTo(Nanos t) {
  const Nanos real = realNow();
  if (t > real) held_ -= t - real;
  // A frame's time of the page's own now and then, to draw and to hear of
  // the key let go.
  if (page_.now() - lastFastYield_ >= kFastSlice) {
    page_.yieldFor(0);
    lastFastYield_ = page_.now();
  }
}

void WebHost::pace(bool boundary) {
  lastPaced_ = now();
  askForNewPicture();
  const Nanos real = realNow();
  advancePlaybackTo(std::min(now(), real));
  if (const Nanos stall = timeline_.stallBy(real, kMaxBehind)) {
    // The machine stands still for a stall rather than make up for the lost
    // time in a burst.
    stalls_.emplace_back(now(), stall);
    held_ += stall;
    return;
  }
  if (now() > real + kMaxAhead) yieldWhileAhead(boundary);
}

void WebHost::yieldWhileAhead(bool boundary) {
  const bool polling = soundIdle();
  const Nanos until = polling ? now() + kLongYieldBehind : now();
  pause_ = boundary ? Pause::Boundary : Pause::Spend;
  if (fast_) {
    skipTo(now());
    pause_ = Pause::Running;
    checkStop();
    return;
  }
  // A key is handed over at the end of this call, and answered at once; a
  // refresh that finds a new picture ends a long yield too: the game goes on
  // to its next step boundary and shows it there.
  for (Nanos real = realNow(); !stop_ && real < until && !timeline_.liveWaiting() && !(polling && frameWanted_);
       real = realNow()) {
    page_.yieldFor(until - real);
  }
  pause_ = Pause::Running;
  checkStop();
}

void WebHost::waitUntil(Nanos deadline) {
  checkStop();
  // A new picture at a wait is shown at once, at most about once a display
  // frame: the wait's own wakeup brings it, and no animation frame has to
  // wake the page a second time (the pulsing menu waits for every frame).
  if (canPresent() && (frameWanted_ || (newPicture() && realNow() - presentedReal_ >= kPresentEvery))) {
    present();
  } else {
    askForNewPicture();
  }
  deadline = timeline_.waitEnd(deadline);
  const Nanos start = now();
  pause_ = Pause::Wait;
  waitDeadline_ = deadline;
  if (fast_) skipTo(deadline);
  Nanos real = realNow();
  // Waits end by the page's clock, so a wait never returns before its time
  // has come even when emulated time runs a little ahead. One yield for the
  // whole wait: a key, the stop or the end of a pause wakes it.
  while (!stop_ && real < deadline && !timeline_.liveWaiting()) {
    page_.yieldFor(deadline - real);
    real = realNow();
  }
  pause_ = Pause::Running;
  checkStop();
  if (deadline > start) {
    timeline_.moveTo(timeline_.liveWaiting() ? EmulatedTimeline::keyEndsWaitAt(start, real, deadline) : deadline);
  }
  lastPaced_ = now();
  advancePlaybackTo(std::min(now(), real));
  endCall();
}

void WebHost::attach(KeySink* keys, FrameSource* frames, PlaybackClient* playback) {
  keys_ = keys;
  frames_ = frames;
  // The speaker leaving mid-tone must not leave the tone sounding.
  if (playback_ != nullptr && playback == nullptr) sound_.sound(playedTick_, 0);
  playback_ = playback;
}

void WebHost::programEnded() {
  // The farewell page is the last picture: it stays on the page.
  if (frames_ != nullptr) {
    frames_->copyFrame(*staging_);
    std::swap(staging_, shown_);
    presentedAt_ = now();
    present_(*shown_);
  }
  ended_ = true;
}

void WebHost::pressKey(const KeyEvent& key) {
  if (playing_) return;  // a recording plays: the player's keys only watch
  timeline_.press(key);
  if (pause_ != Pause::Running) page_.wake();
}

bool WebHost::newPicture() const { return frames_ != nullptr && frames_->frameVersion() != shownVersion_; }

void WebHost::askForNewPicture() {
  if (frameAsked_ || ended_ || !newPicture()) return;
  frameAsked_ = true;
  page_.requestFrame();
}

void WebHost::refresh() {
  frameAsked_ = false;
  if ((pause_ == Pause::Boundary || pause_ == Pause::Wait) && canPresent()) {
    present();
  } else {
    frameWanted_ = !ended_;
    if (pause_ == Pause::Boundary || pause_ == Pause::Spend) page_.wake();
  }
}

void WebHost::catchUpPlayback() {
  // Never past the emulated moment the game goes on from: the speaker's
  // queue would run ahead of the game, and a tone queued next would start
  // later than in the same run without a page.
  Nanos limit = realNow();
  switch (pause_) {
    case Pause::Running: return;
    case Pause::Boundary:
    case Pause::Spend: limit = std::min(limit, now()); break;
    case Pause::Wait: limit = std::min(limit, std::max(now(), waitDeadline_)); break;
  }
  advancePlaybackTo(limit);
}

void WebHost::requestStop() {
  stop_ = true;
  page_.wake();
}

bool WebHost::canPresent() const { return frames_ != nullptr && !frames_->frameHeld(); }

void WebHost::present() {
  frameWanted_ = false;
  shownVersion_ = frames_->frameVersion();
  presentedReal_ = realNow();
  frames_->copyFrame(*staging_);
  if (presentedAt_ >= 0 && samePicture(*staging_, *shown_)) return;
  std::swap(staging_, shown_);
  presentedAt_ = now();
  present_(*shown_);
}

void WebHost::advancePlaybackTo(Nanos t) {
  const std::uint64_t tick = nanosToBaseTick(t);
  if (playback_ == nullptr || tick <= playedTick_) return;
  playedTick_ = tick;
  playback_->advancePlayback(tick);
}

}  // namespace vortaki
