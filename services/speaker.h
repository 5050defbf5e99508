// The speaker: one square-wave voice playing from a queue of 38 entries,
// single tones, the system alert and music strings, in foreground or
// background mode. Playback runs on its own tick (advancePlayback, called by
// the host, possibly from another thread) while the game appends to the queue.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string_view>

#include "seam/host.h"
#include "services/music_string.h"
#include "services/tone_queue.h"

namespace vortaki {

class Speaker : public PlaybackClient {
 public:
  explicit Speaker(Host& host);

  // frequency in Hz (rounded halves to even), duration in clock ticks of 1/18.2 s.
  void tone(double frequencyHz, float durationTicks);
  void playMusic(std::string_view music);
  void beep();

  void advancePlayback(std::uint64_t baseTick) override;
  bool playbackIdle() const override { return idle_.load(); }

  // Read side, for the replay's state and the tests.
  MusicState musicState() const;
  int queuedEntries() const;
  bool playing() const;

 private:
  enum class WaitFor { NotBusy, Room, Stopped };

  // Takes the lock with the model played on to the host's present tick.
  std::unique_lock<std::mutex> lockAtNow();
  void playTo(std::uint64_t baseTick);  // lock held
  void startLocked();                   // lock held
  // Waits, the lock released meanwhile, until `what` holds; returns with the lock held.
  void waitLocked(std::unique_lock<std::mutex>& lock, WaitFor what);
  // Appends one entry, waiting for room when the queue is full.
  void appendLocked(std::unique_lock<std::mutex>& lock, const ToneEntry& entry);

  Host& host_;
  mutable std::mutex mutex_;
  std::atomic<bool> idle_{true};  // nothing playing: mirrors the queue, for the host's playback tick
  MusicState music_;
  ToneQueue queue_;
};

}  // namespace vortaki
