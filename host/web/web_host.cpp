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
// A wait looks at the page's clock at least this often.
constexpr Nanos kWaitSlice = 50'000'000;

}  // namespace

WebHost::WebHost(Page& page, SoundSink& sound, TimeOfDay start, Presenter present)
    : page_(page), sound_(sound), start_(start), present_(std::move(present)) {}

void WebHost::checkStop() const {
  if (stop_) throw ProgramStop{};
}

void WebHost::spend(Nanos cost) {
  checkStop();
  now_ += cost;
  if (now_ - lastPaced_ >= kPaceQuantum) pace(false);
}

void WebHost::stepBoundary() {
  checkStop();
  now_ += pacing::kDispatchPoint;
  if (frameWanted_ && canPresent()) present();
  if (now_ - lastPaced_ >= kPaceQuantum) pace(true);
}

void WebHost::pace(bool boundary) {
  lastPaced_ = now_;
  Nanos real = page_.now();
  advancePlaybackTo(std::min(now_, real));
  if (now_ < real - kMaxBehind) {
    // A stall: the machine does not make up for lost time in a burst.
    stalls_.emplace_back(now_, real - now_);
    now_ = real;
    return;
  }
  if (now_ <= real + kMaxAhead) return;
  pause_ = boundary ? Pause::Boundary : Pause::Spend;
  while (!stop_ && real < now_) {
    page_.yieldFor(now_ - real);
    real = page_.now();
  }
  pause_ = Pause::Running;
  checkStop();
}

void WebHost::waitUntil(Nanos deadline) {
  checkStop();
  const std::uint64_t keysBefore = keyCount_;
  if (frameWanted_ && canPresent()) present();
  pause_ = Pause::Wait;
  waitDeadline_ = deadline;
  bool byKey = false;
  Nanos real = page_.now();
  // Waits end by the page's clock, so a wait never returns before its time
  // has come even when emulated time runs a little ahead.
  while (!stop_ && real < deadline) {
    if (keyCount_ != keysBefore) {
      byKey = true;
      break;
    }
    page_.yieldFor(std::min(deadline - real, kWaitSlice));
    real = page_.now();
  }
  byKey = byKey || keyCount_ != keysBefore;
  pause_ = Pause::Running;
  checkStop();
  now_ = std::max(now_, byKey ? std::min(real, deadline) : deadline);
  lastPaced_ = now_;
  pressTimes_.insert(pressTimes_.end(), pressesInWait_, now_);
  pressesInWait_ = 0;
  advancePlaybackTo(std::min(now_, real));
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
    presentedAt_ = now_;
    present_(*shown_);
  }
  ended_ = true;
}

void WebHost::pressKey(const KeyEvent& key) {
  if (keys_ != nullptr) keys_->press(key);
  ++keyCount_;
  if (pause_ == Pause::Wait) {
    ++pressesInWait_;
    page_.wake();
  } else {
    pressTimes_.push_back(now_);
  }
}

void WebHost::refresh() {
  if ((pause_ == Pause::Boundary || pause_ == Pause::Wait) && canPresent()) {
    present();
  } else {
    frameWanted_ = !ended_;
  }
}

void WebHost::catchUpPlayback() {
  // Never past the emulated moment the game goes on from: the speaker's
  // queue would run ahead of the game, and a tone queued next would start
  // later than in the same run without a page.
  Nanos limit = page_.now();
  switch (pause_) {
    case Pause::Running: return;
    case Pause::Boundary:
    case Pause::Spend: limit = std::min(limit, now_); break;
    case Pause::Wait: limit = std::min(limit, std::max(now_, waitDeadline_)); break;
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
  frames_->copyFrame(*staging_);
  if (presentedAt_ >= 0 && samePicture(*staging_, *shown_)) return;
  std::swap(staging_, shown_);
  presentedAt_ = now_;
  present_(*shown_);
}

void WebHost::advancePlaybackTo(Nanos t) {
  const std::uint64_t tick = nanosToBaseTick(t);
  if (playback_ == nullptr || tick <= playedTick_) return;
  playedTick_ = tick;
  playback_->advancePlayback(tick);
}

}  // namespace vortaki
