// The playback thread's loop and its doze while the speaker has nothing to play.
#include "host/window/window_playback.h"

#include <pthread.h>

#include <algorithm>

namespace vortaki {

namespace {

// The thread never sleeps less than this, so it cannot spin.
constexpr Nanos kMinSleep = 200'000;
// It wakes every second base tick (about 3.4 ms): the sound output runs far
// enough behind to take that (window_audio.cpp), and the game's own waits
// bring playback up to date themselves.
constexpr std::uint64_t kTicksPerWake = 2;
// How long it dozes while the speaker has nothing to play; the game wakes it
// sooner when it queues a tone.
constexpr Nanos kIdleSleep = 500'000'000;

}  // namespace

void WindowPlayback::start() {
  if (thread_.joinable()) return;
  quit_ = false;
  thread_ = std::thread([this] {
    pthread_setname_np(pthread_self(), "playback");  // as the measurements name it
    loop();
  });
}

void WindowPlayback::stop() {
  if (!thread_.joinable()) return;
  {
    std::lock_guard lock(wakeMutex_);
    quit_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

void WindowPlayback::attach(PlaybackClient* client) {
  std::lock_guard lock(mutex_);
  if (client_ != nullptr && client == nullptr) sound_.sound(playedTick_, 0);
  client_ = client;
  clientForWake_.store(client, std::memory_order_release);
}

bool WindowPlayback::idle() {
  // Under the lock: the speaker may be detaching and going away.
  std::lock_guard lock(mutex_);
  return client_ == nullptr || client_->playbackIdle();
}

void WindowPlayback::advanceTo(std::uint64_t tick) {
  std::lock_guard lock(mutex_);
  if (client_ == nullptr || tick <= playedTick_) return;
  playedTick_ = tick;
  client_->advancePlayback(tick);
}

Nanos WindowPlayback::endWaitAt(Nanos at) {
  std::lock_guard lock(mutex_);
  const Nanos end = std::max(at, baseTickToNanos(playedTick_));
  bound_.store(end, std::memory_order_release);
  return end;
}

// Lets the speaker play up to the real clock's base tick (never past the
// emulated clock), waking every
// kTicksPerWake ticks while it plays.
void WindowPlayback::loop() {
  std::unique_lock lock(wakeMutex_);
  while (!quit_) {
    lock.unlock();
    const Nanos real = clock_.now();
    const std::uint64_t tick = nanosToBaseTick(real);
    {
      std::lock_guard played(mutex_);
      const std::uint64_t allowed = std::min(tick, nanosToBaseTick(bound_.load(std::memory_order_acquire)));
      if (client_ != nullptr && allowed > playedTick_) {
        playedTick_ = allowed;
        client_->advancePlayback(allowed);
      }
    }
    // With nothing to play, doze until the game queues a tone (its next pace
    // or wait wakes us) or a while has passed. The mark is set before idleness
    // is read again, and the game reads the mark after queueing: one of the
    // two always sees the other.
    bool doze = false;
    if (idle()) {
      dozing_.store(true);
      doze = idle();
    }
    const Nanos next = doze ? real + kIdleSleep : std::max(baseTickToNanos(tick + kTicksPerWake), real + kMinSleep);
    lock.lock();
    wake_.wait_until(lock, clock_.steadyAt(next), [&] { return quit_ || (doze && !dozing_.load()); });
    dozing_.store(false);
  }
}

// Called by the game thread, which attaches and detaches the speaker itself,
// so the client it reads cannot go away meanwhile.
void WindowPlayback::wakeIfDozing() {
  if (!dozing_.load()) return;
  const PlaybackClient* client = clientForWake_.load(std::memory_order_acquire);
  if (client == nullptr || client->playbackIdle()) return;
  {
    std::lock_guard lock(wakeMutex_);
    dozing_.store(false);
  }
  wake_.notify_all();
}

}  // namespace vortaki
