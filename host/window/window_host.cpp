// The window host's pacing, waits, picture hand-over, key delivery and
// playback thread.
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
// The playback thread never sleeps less than this, so it cannot spin.
constexpr Nanos kMinPlaybackSleep = 200'000;
// It wakes every second base tick (about 3.4 ms): the sound output runs far
// enough behind to take that (window_audio.cpp), and the game's own waits
// bring playback up to date themselves.
constexpr std::uint64_t kPlaybackTicksPerWake = 2;
// How long the playback thread dozes while the speaker has nothing to play.
constexpr Nanos kIdlePlaybackSleep = 100'000'000;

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
    : clock_(clock), sound_(sound), start_(start) {}

WindowHost::~WindowHost() { stopPlayback(); }

void WindowHost::checkStop() const {
  if (stop_.load(std::memory_order_acquire)) throw ProgramStop{};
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
  if (playbackDozing_.load()) wakeDozingPlayback();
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
    if (stop_.load(std::memory_order_acquire)) break;
    if (serve && frameWanted_.load(std::memory_order_acquire)) {
      lock.unlock();
      serveFrame(false);
      lock.lock();
      continue;
    }
    real = clock_.now();
    if (real >= now_) break;
    wake_.wait_until(lock, clock_.steadyAt(now_), [&] {
      return stop_.load(std::memory_order_acquire) || (serve && frameWanted_.load(std::memory_order_acquire));
    });
  }
  lock.unlock();
  checkStop();
}

void WindowHost::waitUntil(Nanos deadline) {
  checkStop();
  // Tones queued just before a long wait must not wait for the doze to end.
  if (playbackDozing_.load()) wakeDozingPlayback();
  // A key that came since the game's last call into the host ends the wait
  // at once: the caller may have checked just before it arrived.
  const std::uint64_t keysBefore = keysSeen_;
  bool byKey = false;
  {
    std::unique_lock lock(mutex_);
    for (;;) {
      if (stop_.load(std::memory_order_acquire)) break;
      if (frameWanted_.load(std::memory_order_acquire) && canServeFrame()) {
        lock.unlock();
        serveFrame(false);
        lock.lock();
        continue;
      }
      if (keyCount_.load(std::memory_order_acquire) != keysBefore) {
        byKey = true;
        break;
      }
      // Waits end by the real clock, so a wait never returns before its
      // time has come even when emulated time runs a little ahead.
      const Nanos real = clock_.now();
      if (real >= deadline) break;
      const bool serve = canServeFrame();
      const Nanos slice = std::min(deadline, real + kWaitSlice);
      wake_.wait_until(lock, clock_.steadyAt(slice), [&] {
        return stop_.load(std::memory_order_acquire) || keyCount_.load(std::memory_order_acquire) != keysBefore ||
               (serve && frameWanted_.load(std::memory_order_acquire));
      });
    }
  }
  checkStop();
  const Nanos real = clock_.now();
  now_ = std::max(now_, byKey ? std::min(real, deadline) : deadline);
  lastPaced_ = now_;
  noteKeys();
  advancePlaybackTo(nanosToBaseTick(std::min(now_, real)));
}

void WindowHost::attach(KeySink* keys, FrameSource* frames, PlaybackClient* playback) {
  {
    std::lock_guard lock(keysMutex_);
    keys_ = keys;
  }
  frames_.store(frames, std::memory_order_release);
  std::lock_guard lock(playbackMutex_);
  // The speaker leaving mid-tone must not leave the tone sounding.
  if (playback_ != nullptr && playback == nullptr) sound_.sound(playedTick_, 0);
  playback_ = playback;
  playbackClient_.store(playback, std::memory_order_release);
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

bool WindowHost::playbackIdle() {
  // Under the lock: the speaker may be detaching and going away.
  std::lock_guard lock(playbackMutex_);
  return playback_ == nullptr || playback_->playbackIdle();
}

void WindowHost::advancePlaybackTo(std::uint64_t tick) {
  std::lock_guard lock(playbackMutex_);
  if (playback_ == nullptr || tick <= playedTick_) return;
  playedTick_ = tick;
  playback_->advancePlayback(tick);
}

void WindowHost::startPlayback() {
  if (playbackThread_.joinable()) return;
  playbackQuit_ = false;
  playbackThread_ = std::thread([this] { playbackLoop(); });
}

void WindowHost::stopPlayback() {
  if (!playbackThread_.joinable()) return;
  {
    std::lock_guard lock(playbackWakeMutex_);
    playbackQuit_ = true;
  }
  playbackWake_.notify_all();
  playbackThread_.join();
}

// Lets the speaker play up to the real clock's base tick, waking every
// kPlaybackTicksPerWake ticks while it plays.
void WindowHost::playbackLoop() {
  std::unique_lock lock(playbackWakeMutex_);
  while (!playbackQuit_) {
    lock.unlock();
    const Nanos real = clock_.now();
    const std::uint64_t tick = nanosToBaseTick(real);
    advancePlaybackTo(tick);
    // With nothing to play, doze until the game queues a tone (its next pace
    // or wait wakes us) or a while has passed. The mark is set before idleness
    // is read again, and the game reads the mark after queueing: one of the
    // two always sees the other.
    bool doze = false;
    if (playbackIdle()) {
      playbackDozing_.store(true);
      doze = playbackIdle();
    }
    const Nanos next = doze ? real + kIdlePlaybackSleep
                            : std::max(baseTickToNanos(tick + kPlaybackTicksPerWake), real + kMinPlaybackSleep);
    lock.lock();
    playbackWake_.wait_until(lock, clock_.steadyAt(next),
                             [&] { return playbackQuit_ || (doze && !playbackDozing_.load()); });
    playbackDozing_.store(false);
  }
}

// Called by the game thread, which attaches and detaches the speaker itself,
// so the client it reads cannot go away meanwhile.
void WindowHost::wakeDozingPlayback() {
  const PlaybackClient* client = playbackClient_.load(std::memory_order_acquire);
  if (client == nullptr || client->playbackIdle()) return;
  {
    std::lock_guard lock(playbackWakeMutex_);
    playbackDozing_.store(false);
  }
  playbackWake_.notify_all();
}

}  // namespace vortaki
