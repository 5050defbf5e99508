// The real clock: the audio device's sample count when there is one, the
// steady clock otherwise.
#include "host/window/window_clock.h"

#include <algorithm>

namespace vortaki {

namespace {

// How often a paused waiter looks whether the pause is over.
constexpr Nanos kPausedLook = 20'000'000;

}  // namespace

RealClock::RealClock() : start_(Steady::now()) {}

Nanos RealClock::steadySinceStart(Steady::time_point t) const {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(t - start_).count();
}

void RealClock::useAudio(std::int64_t chunkSamples) {
  std::lock_guard lock(mutex_);
  chunkSamples_ = std::max<std::int64_t>(chunkSamples, 1);
  // The device's sample 0 is now: carry on from the time already handed out.
  steadyOffset_ = last_;
  audioOrigin_ = last_;
  audioPosition_.store(0, std::memory_order_relaxed);
  audioStamp_.store(steadySinceStart(Steady::now()), std::memory_order_relaxed);
  audio_.store(true, std::memory_order_release);
}

void RealClock::audioCallback(std::int64_t position) {
  audioStamp_.store(steadySinceStart(Steady::now()), std::memory_order_relaxed);
  audioPosition_.store(position, std::memory_order_release);
}

bool RealClock::onAudio() const {
  std::lock_guard lock(mutex_);
  return audio_.load(std::memory_order_acquire) && !audioLost_;
}

Nanos RealClock::audioOrigin() const {
  std::lock_guard lock(mutex_);
  return audioOrigin_;
}

void RealClock::pause() {
  now();  // last_ is where it stops
  std::lock_guard lock(mutex_);
  paused_.store(true, std::memory_order_release);
}

void RealClock::resume() {
  std::lock_guard lock(mutex_);
  if (!paused_.load(std::memory_order_acquire)) return;
  const Nanos steadyNow = steadySinceStart(Steady::now());
  if (audio_.load(std::memory_order_acquire) && !audioLost_) {
    // The device's samples stood still while paused: go on from its latest
    // callback as if it came now.
    audioStamp_.store(steadyNow, std::memory_order_relaxed);
  } else {
    steadyOffset_ = last_ - steadyNow;
  }
  paused_.store(false, std::memory_order_release);
}

void RealClock::skip(Nanos d) { skipped_.fetch_add(d, std::memory_order_acq_rel); }

std::int64_t RealClock::skippedSamples() const {
  return static_cast<std::int64_t>(static_cast<Int128>(skipped_.load(std::memory_order_acquire)) * kSampleRate /
                                   kNanosPerSecond);
}

Nanos RealClock::deviceNow() const {
  std::lock_guard lock(mutex_);
  if (paused_.load(std::memory_order_acquire)) return last_;
  const Nanos steadyNow = steadySinceStart(Steady::now());
  Nanos value;
  if (audio_.load(std::memory_order_acquire) && !audioLost_) {
    const std::int64_t position = audioPosition_.load(std::memory_order_acquire);
    const Nanos stamp = audioStamp_.load(std::memory_order_relaxed);
    const Nanos sinceCallback = std::max<Nanos>(steadyNow - stamp, 0);
    if (sinceCallback > kAudioTimeout) {
      // The device has stopped asking for samples: go on by the steady clock
      // from where we are, so time neither jumps nor hangs.
      audioLost_ = true;
      steadyOffset_ = last_ - steadyNow;
      value = last_;
    } else {
      // Between callbacks, move on by the steady clock, but never past the
      // chunk the device has not yet asked for.
      value = steadyOffset_ + sampleToNanos(position) + std::min(sinceCallback, sampleToNanos(chunkSamples_));
    }
  } else {
    value = steadyNow + steadyOffset_;
  }
  last_ = std::max(last_, value);
  return last_;
}

RealClock::Steady::time_point RealClock::steadyAt(Nanos t) const {
  // Far deadlines are cut to a second: callers wake and look again.
  const Nanos ahead = std::clamp<Nanos>(t - now(), 0, paused() ? kPausedLook : kNanosPerSecond);
  return Steady::now() + std::chrono::nanoseconds(ahead);
}

}  // namespace vortaki
