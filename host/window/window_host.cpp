// The window host's pacing, waits, picture hand-over and key delivery.
#include "host/window/window_host.h"

#include <algorithm>
#include <cstring>

#include "host/pacing_costs.h"

namespace vortaki {

namespace {

// The real clock is read at most this often of emulated time outside waits,
// so the game's steps stay cheap.
constexpr Nanos kPaceQuantum = 250'000;
// A wait re-reads the real clock at least this often.
constexpr Nanos kWaitSlice = 50'000'000;

bool samePicture(const Frame& a, const Frame& b) {
  if (a.mode != b.mode || a.palette != b.palette) return false;
  switch (a.mode) {
    case ScreenMode::Graphics640x480: return a.pixels == b.pixels;
    case ScreenMode::Text80x25: return a.text == b.text;
    case ScreenMode::Text: return true;
  }
  return false;
}

}  // namespace

WindowHost::WindowHost(RealClock& clock, SoundSink& sound, TimeOfDay start)
    : clock_(clock), sound_(sound), start_(start), playback_(clock, sound) {}

void WindowHost::checkStop() const {
  if (stopRequested()) throw ProgramStop{};
}

void WindowHost::spend(Nanos cost) {
  checkStop();
  now_ += cost;
  noteKeys();
  if (now_ - lastPaced_ >= kPaceQuantum) pace(false);
}

void WindowHost::stepBoundary() {
  checkStop();
  now_ += pacing::kDispatchPoint;
  noteKeys();
  const bool wanted = frameWanted_.load(std::memory_order_relaxed);
  if (wanted || now_ - lastPaced_ >= kPaceQuantum) pace(true);
  if (wanted) serveFrame(false);
}

bool WindowHost::canServeFrame() const {
  const FrameSource* frames = frames_.load(std::memory_order_relaxed);
  return frames != nullptr && !frames->frameHeld();
}

void WindowHost::pace(bool boundary) {
  lastPaced_ = now_;
  playback_.wakeIfDozing();
  Nanos real = clock_.now();
  if (now_ < real - kMaxBehind) {
    // A stall: the machine does not make up for lost time in a burst.
    now_ = real;
    return;
  }
  if (now_ <= real + kMaxAhead) return;
  const bool serve = boundary && canServeFrame();
  std::unique_lock lock(mutex_);
  for (;;) {
    if (stopRequested()) break;
    if (serve && serveWantedFrame(lock)) continue;
    real = clock_.now();
    if (real >= now_) break;
    wake_.wait_until(lock, clock_.steadyAt(now_), [&] { return stopRequested() || (serve && frameWanted()); });
  }
  lock.unlock();
  checkStop();
}

void WindowHost::waitUntil(Nanos deadline) {
  checkStop();
  // Tones queued just before a long wait must not wait for the doze to end.
  playback_.wakeIfDozing();
  // A key that came since the game's last call into the host ends the wait
  // at once: the caller may have checked just before it arrived.
  const bool byKey = sleepUntil(deadline, keysSeen_);
  checkStop();
  endWait(deadline, byKey);
}

bool WindowHost::sleepUntil(Nanos deadline, std::uint64_t keysBefore) {
  std::unique_lock lock(mutex_);
  for (;;) {
    if (stopRequested()) return false;
    if (serveWantedFrame(lock)) continue;
    if (keyCameSince(keysBefore)) return true;
    // Waits end by the real clock, so a wait never returns before its
    // time has come even when emulated time runs a little ahead.
    const Nanos real = clock_.now();
    if (real >= deadline) return false;
    const bool serve = canServeFrame();
    const Nanos slice = std::min(deadline, real + kWaitSlice);
    wake_.wait_until(lock, clock_.steadyAt(slice),
                     [&] { return stopRequested() || keyCameSince(keysBefore) || (serve && frameWanted()); });
  }
}

void WindowHost::endWait(Nanos deadline, bool byKey) {
  const Nanos real = clock_.now();
  now_ = std::max(now_, byKey ? std::min(real, deadline) : deadline);
  lastPaced_ = now_;
  noteKeys();
  // So the busy rule never waits on the playback thread.
  playback_.advanceTo(nanosToBaseTick(std::min(now_, real)));
}

bool WindowHost::serveWantedFrame(std::unique_lock<std::mutex>& lock) {
  if (!frameWanted() || !canServeFrame()) return false;
  lock.unlock();
  serveFrame(false);
  lock.lock();
  return true;
}

void WindowHost::attach(KeySink* keys, FrameSource* frames, PlaybackClient* playback) {
  {
    std::lock_guard lock(keysMutex_);
    keys_ = keys;
  }
  frames_.store(frames, std::memory_order_release);
  playback_.attach(playback);
}

void WindowHost::programEnded() {
  // The farewell page is the last picture: it stays in the window.
  serveFrame(true);
  ended_.store(true, std::memory_order_release);
}

void WindowHost::serveFrame(bool force) {
  FrameSource* frames = frames_.load(std::memory_order_acquire);
  if (frames == nullptr) return;
  if (!force) {
    if (frames->frameHeld()) return;
    if (!frameWanted_.exchange(false, std::memory_order_acq_rel)) return;
  }
  frames->copyFrame(*staging_);
  {
    std::lock_guard lock(frameMutex_);
    std::swap(staging_, slot_);
    slotFresh_ = true;
  }
  frameReady_.notify_all();
}

bool WindowHost::takeFrame(std::unique_ptr<Frame>& shown, Nanos wait) {
  std::unique_lock lock(frameMutex_);
  frameReady_.wait_for(lock, std::chrono::nanoseconds(wait),
                       [&] { return slotFresh_ || finished_.load(std::memory_order_acquire); });
  if (!slotFresh_) return false;
  slotFresh_ = false;
  std::swap(shown, slot_);
  // slot_ now holds the picture shown before: nothing to draw if it is the same.
  return !samePicture(*shown, *slot_);
}

void WindowHost::gameFinished() {
  finished_.store(true, std::memory_order_release);
  { std::lock_guard lock(frameMutex_); }
  frameReady_.notify_all();
}

void WindowHost::pressKey(const KeyEvent& key) {
  {
    std::lock_guard lock(keysMutex_);
    if (keys_ != nullptr) keys_->press(key);
  }
  keyCount_.fetch_add(1, std::memory_order_acq_rel);
  { std::lock_guard lock(mutex_); }
  wake_.notify_all();
}

void WindowHost::requestStop() {
  stop_.store(true, std::memory_order_release);
  { std::lock_guard lock(mutex_); }
  wake_.notify_all();
}

void WindowHost::requestFrame() {
  frameWanted_.store(true, std::memory_order_release);
  { std::lock_guard lock(mutex_); }
  wake_.notify_all();
}

}  // namespace vortaki
