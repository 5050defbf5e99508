// The playback thread: it advances the speaker to the real clock's base tick
// while the game thread is busy elsewhere, so background music and a tone
// played during a long computation sound on time.
//
// Who advances the speaker, and under which lock:
// - the game thread, at every speaker operation (the speaker plays itself to
//   the emulated clock under its own mutex) and at the end of every wait
//   (advanceTo, under the playback lock);
// - the playback thread, every second base tick while something plays
//   (advanceTo, under the playback lock), never past the emulated clock, so
//   the game never sees the speaker ahead of its own time (see bound()).
// The speaker's own mutex is always taken inside the playback lock, never
// the other way round. Every sound change therefore reaches the sound sink
// from one thread at a time, in tick order, with that mutex held (or, for the
// silence of a speaker that detaches, with the playback lock held): the ring
// that carries changes to the audio callback (window_sound_ring.h) has one
// producer at a time, and the mutex hand-over orders its writes.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "seam/host.h"
#include "host/window/window_clock.h"

namespace vortaki {

class WindowPlayback {
 public:
  WindowPlayback(RealClock& clock, SoundSink& sound) : clock_(clock), sound_(sound) {}
  ~WindowPlayback() { stop(); }
  WindowPlayback(const WindowPlayback&) = delete;
  WindowPlayback& operator=(const WindowPlayback&) = delete;

  void start();
  void stop();

  // The game thread wires the speaker in or out; one leaving mid-tone falls silent.
  void attach(PlaybackClient* client);
  // Plays the speaker on to base tick `tick` (never backwards). Any thread.
  void advanceTo(std::uint64_t tick);

  // The game thread: how far the emulated clock has come (or, during a
  // wait, the wait's deadline). The playback thread never plays past it, so
  // the game never finds the speaker ahead of its own time, as in a replay.
  void allowUpTo(Nanos emulated) { bound_.store(emulated, std::memory_order_release); }
  // The game thread, ending a wait early at `at`: the emulated time at which
  // it ends, `at` or later if the playback thread already played past it.
  // No later than the deadline allowed.
  Nanos endWaitAt(Nanos at);
  // The game thread, after it may have queued a tone: ends a doze.
  void wakeIfDozing();
  // The game thread (which attaches the speaker): whether it has nothing to play.
  bool idleForGame() const {
    const PlaybackClient* client = clientForWake_.load(std::memory_order_acquire);
    return client == nullptr || client->playbackIdle();
  }

 private:
  void loop();
  // Whether the attached speaker has nothing to play (true when none is attached).
  bool idle();

  RealClock& clock_;
  SoundSink& sound_;

  // The playback lock: the speaker as attached and how far it has been played.
  std::mutex mutex_;
  PlaybackClient* client_ = nullptr;
  std::uint64_t playedTick_ = 0;
  std::atomic<Nanos> bound_{0};  // lowered only under the lock, raised by the game thread at will

  std::thread thread_;
  std::mutex wakeMutex_;
  std::condition_variable wake_;
  bool quit_ = false;
  std::atomic<bool> dozing_{false};
  std::atomic<PlaybackClient*> clientForWake_{nullptr};  // read by the game thread without the lock
};

}  // namespace vortaki
