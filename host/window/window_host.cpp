// The window host's pacing, waits, picture hand-over and key delivery.
#include "host/window/window_host.h"

#include <algorithm>
#include <cstring>

#include "seam/pacing_costs.h"

namespace vortaki {

namespace {

// The real clock is read at most this often of emulated time outside waits,
// so the game's steps stay cheap.
constexpr Nanos kPaceQuantum = 250'000;
// While the game only polls (nothing sounding), it sleeps long: until the
// next refresh asks for a picture, a key comes, or at the latest until the
// real clock is this far past the emulated one; then it catches up in one
// go, within the stall limit (kMaxBehind).
constexpr Nanos kLongSleepBehind = 16'000'000;
// A wait re-reads the real clock at least this often.
constexpr Nanos kWaitSlice = 50'000'000;

}  // namespace

WindowHost::WindowHost(RealClock& clock, SoundSink& sound, TimeOfDay start)
    : clock_(clock), sound_(sound), start_(start), playback_(clock, sound) {}

void WindowHost::checkStop() const {
  if (stopRequested()) throw ProgramStop{};
}

void WindowHost::spend(Nanos cost) {
  timeline_.charge(cost);
  if (now() - lastPaced_ >= kPaceQuantum) pace(false);
  endCall();
}

void WindowHost::stepBoundary() {
  timeline_.step();
  if (now() - lastPaced_ >= kPaceQuantum || frameWanted()) pace(true);
  endCall();
}

void WindowHost::endCall() {
  // Like a key, the stop is taken at a call later than the previous one:
  // the headless host would stop at the earlier call of the same time.
  const bool later = timeline_.takesLiveKeys();
  handKeys();
  if (later) checkStop();
  if (timeline_.stopReached()) throw ProgramStop{};
}

void WindowHost::playKeys(const std::vector<TimedKey>& keys) {
  timeline_.schedule(keys);
  playing_ = true;
}

void WindowHost::handTo(const KeyEvent& key) {
  if (keys_ == nullptr) return;
  keys_->press(key);
  if (observer_) observer_(now(), key);
  if (trace_ != nullptr) {
    const FrameSource* frames = frames_.load(std::memory_order_relaxed);
    trace_->take(now(), frames != nullptr ? frames->frameVersion() : 0);
  }
}

void WindowHost::handKeys() {
  // A recording played takes no keys of the keyboard's.
  if (!playing_ && timeline_.takesLiveKeys() && keyWaiting()) {
    {
      std::lock_guard lock(arrivalsMutex_);
      handing_.swap(arrivals_);
      keysHanded_ = keyCount_.load(std::memory_order_relaxed);
    }
    for (const KeyEvent& key : handing_) timeline_.press(key);
    handing_.clear();
  }
  timeline_.endCall([this](Nanos, const KeyEvent& key) { handTo(key); });
}

bool WindowHost::canServeFrame() const {
  const FrameSource* frames = frames_.load(std::memory_order_relaxed);
  return frames != nullptr && !frames->frameHeld() && newPicture();
}

bool WindowHost::newPicture() const {
  const FrameSource* frames = frames_.load(std::memory_order_acquire);
  return frames != nullptr && frames->frameVersion() != servedVersion_.load(std::memory_order_acquire);
}

void WindowHost::pace(bool boundary) {
  const Nanos emulated = now();
  lastPaced_ = emulated;
  playback_.allowUpTo(emulated);
  playback_.wakeIfDozing();
  const Nanos real = clock_.now();
  if (const Nanos stall = timeline_.stallBy(real, kMaxBehind)) {
    // The machine stands still for a stall rather than make up for the lost
    // time in a burst.
    clock_.skip(stall);
    catchingUp_ = false;
  } else if (emulated > real + kMaxAhead) {
    // Fast forward: the real clock is put on to the emulated one instead.
    if (fastForward()) {
      clock_.skip(real - emulated);
    } else {
      sleepWhileAhead(boundary);
    }
  } else if (catchingUp_ && emulated >= real) {
    catchingUp_ = false;
  }
  // Catching up after a long sleep, the picture waits for the caught-up state.
  if (boundary && !catchingUp_) serveFrame(false);
}

void WindowHost::sleepWhileAhead(bool boundary) {
  catchingUp_ = false;
  // Ahead of the real clock: the freshest picture there will be.
  if (boundary) serveFrame(false);
  const bool serve = boundary && canServeFrame();
  const bool longSleep = playback_.idleForGame();
  const Nanos until = longSleep ? now() + kLongSleepBehind : now();
  std::unique_lock lock(mutex_);
  for (;;) {
    // A key is handed over at the end of this call, and answered at once.
    if (stopRequested() || keyWaiting() || fastForward()) break;
    if (frameWanted()) {
      if (longSleep) break;  // the next refresh: catch up, then serve it
      if (serve && serveWantedFrame(lock)) continue;
    }
    if (clock_.now() >= until) break;
    wake_.wait_until(lock, clock_.steadyAt(until), [&] {
      return stopRequested() || keyWaiting() || fastForward() || ((longSleep || serve) && frameWanted());
    });
  }
  lock.unlock();
  catchingUp_ = longSleep;
}

void WindowHost::waitUntil(Nanos deadline) {
  // Tones queued just before a long wait must not wait for the doze to end.
  playback_.wakeIfDozing();
  // A recording played: its next key ends the wait at that key's own time.
  deadline = timeline_.waitEnd(deadline);
  if (deadline > now()) {
    playback_.allowUpTo(deadline);
    const bool early = sleepUntil(deadline);
    endWait(deadline, early);
  }
  endCall();
}

bool WindowHost::sleepUntil(Nanos deadline) {
  // A wait with no end (and no recorded key to end it) gives fast forward
  // nothing to run to: it waits for a key as at normal speed.
  const bool endless = deadline == std::numeric_limits<Nanos>::max();
  const auto fast = [&] { return !endless && fastForward(); };
  std::unique_lock lock(mutex_);
  for (;;) {
    if (stopRequested()) return true;
    if (serveWantedFrame(lock)) continue;
    // A key not yet handed over ends the wait at once, whenever it came: the
    // caller may have looked just before it did.
    if (keyWaiting()) return true;
    // Waits end by the real clock, so a wait never returns before its
    // time has come even when emulated time runs a little ahead.
    const Nanos real = clock_.now();
    if (real >= deadline) return false;
    if (fast()) {
      clock_.skip(real - deadline);  // the real clock put on to the deadline
      return false;
    }
    const bool serve = canServeFrame();
    const Nanos slice = std::min(deadline, real + kWaitSlice);
    wake_.wait_until(lock, clock_.steadyAt(slice), [&] {
      return stopRequested() || keyWaiting() || fast() || (serve && frameWanted());
    });
  }
}

void WindowHost::endWait(Nanos deadline, bool early) {
  const Nanos real = clock_.now();
  // Ended by a key or the close button: at the real time it came, by the
  // timeline's rule.
  timeline_.moveTo(early ? playback_.endWaitAt(EmulatedTimeline::keyEndsWaitAt(now(), real, deadline)) : deadline);
  lastPaced_ = now();
  catchingUp_ = false;
  // So the busy rule never waits on the playback thread.
  playback_.advanceTo(nanosToBaseTick(std::min(now(), real)));
}

bool WindowHost::serveWantedFrame(std::unique_lock<std::mutex>& lock) {
  if (!frameWanted() || !canServeFrame()) return false;
  lock.unlock();
  serveFrame(false);
  lock.lock();
  return true;
}

void WindowHost::attach(KeySink* keys, FrameSource* frames, PlaybackClient* playback) {
  keys_ = keys;
  {
    std::lock_guard lock(mutex_);
    frames_.store(frames, std::memory_order_release);
  }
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
    // The picture the main thread has already: no copy, and the request stands.
    if (frames->frameHeld() || !newPicture()) return;
    if (!frameWanted_.exchange(false, std::memory_order_acq_rel)) return;
  }
  frames->copyFrame(*staging_);
  servedVersion_.store(staging_->version(), std::memory_order_release);
  {
    std::lock_guard lock(frameMutex_);
    std::swap(staging_, slot_);
    slotFresh_ = true;
  }
  frameReady_.notify_all();
  if (frameReadyCallback_) frameReadyCallback_();
}

bool WindowHost::takeFrame(std::unique_ptr<Frame>& shown, Nanos wait) {
  std::unique_lock lock(frameMutex_);
  frameReady_.wait_for(lock, std::chrono::nanoseconds(wait),
                       [&] { return slotFresh_ || finished_.load(std::memory_order_acquire); });
  if (!slotFresh_) return false;
  slotFresh_ = false;
  std::swap(shown, slot_);
  return true;
}

void WindowHost::gameFinished() {
  finished_.store(true, std::memory_order_release);
  { std::lock_guard lock(frameMutex_); }
  frameReady_.notify_all();
  if (frameReadyCallback_) frameReadyCallback_();
}

void WindowHost::pressKey(const KeyEvent& key) {
  {
    std::lock_guard lock(arrivalsMutex_);
    arrivals_.push_back(key);
    keyCount_.fetch_add(1, std::memory_order_acq_rel);
  }
  { std::lock_guard lock(mutex_); }
  wake_.notify_all();
}

void WindowHost::setFastForward(bool on) {
  fastForward_.store(on, std::memory_order_release);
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
  bool fresh = false;
  {
    // Under mutex_: the game, when it waits, looked at the picture under it
    // too, and cannot detach the screen meanwhile.
    std::lock_guard lock(mutex_);
    fresh = newPicture();
  }
  // A picture the main thread has already does not wake the game.
  if (fresh) wake_.notify_all();
}

}  // namespace vortaki
