// The window host's one real clock. While an audio device plays, time is the
// device's own sample clock (samples it has asked for, in integers, smoothed
// between its callbacks by the steady clock); without a device, or once a
// device stops calling back, it is the steady clock. It never goes backwards.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>

#include "seam/time_base.h"

namespace vortaki {

class RealClock {
 public:
  using Steady = std::chrono::steady_clock;

  RealClock();

  // Real time since the clock was made, less the time skipped. Any thread.
  Nanos now() const { return deviceNow() - skipped_.load(std::memory_order_acquire); }

  // Takes `d` out of the clock's reading from now on, as if the machine had
  // stood still for it: how the window host rides out a stall without
  // moving the emulated clock (which would make the run differ from a
  // replay of it). The sound output is placed as much later. A negative `d`
  // puts time in: fast forward, where the clock follows the emulated one.
  void skip(Nanos d);
  // The time skipped so far, in output samples.
  std::int64_t skippedSamples() const;

  // The steady-clock moment at which real time `t` is expected (for timed
  // waits). While paused, soon: the waiter looks again.
  Steady::time_point steadyAt(Nanos t) const;

  // Switches to the audio clock; `chunkSamples` is the device's buffer size.
  // Call before the device starts.
  void useAudio(std::int64_t chunkSamples);

  // From the audio callback: it is about to render from sample `position`.
  // Lock-free: only stores to atomics.
  void audioCallback(std::int64_t position);

  bool onAudio() const;

  // Stops the clock where it stands, and lets it go on from there: a pause
  // takes no time. While paused the audio device may fall silent without
  // being taken as gone.
  void pause();
  void resume();
  bool paused() const { return paused_.load(std::memory_order_acquire); }

  // Real time at the device's sample 0.
  Nanos audioOrigin() const;

  // A device silent for longer than this is taken as gone.
  static constexpr Nanos kAudioTimeout = 250'000'000;

 private:
  Nanos steadySinceStart(Steady::time_point t) const;
  // The clock as the device (or the steady clock) gives it, nothing skipped.
  Nanos deviceNow() const;

  const Steady::time_point start_;
  std::atomic<std::int64_t> audioPosition_{0};   // samples
  std::atomic<std::int64_t> audioStamp_{0};      // steady nanos of the latest callback
  std::atomic<bool> audio_{false};
  std::atomic<bool> paused_{false};
  std::atomic<Nanos> skipped_{0};
  std::int64_t chunkSamples_ = 0;

  mutable std::mutex mutex_;
  mutable Nanos last_ = 0;             // the latest value handed out
  mutable Nanos steadyOffset_ = 0;     // steady clock + offset, after the device fell silent
  mutable bool audioLost_ = false;
  Nanos audioOrigin_ = 0;
};

}  // namespace vortaki
