// The speaker: one square-wave voice playing from a queue of 38 entries,
// single tones, the system alert and music strings, in foreground or
// background mode. Playback runs on its own tick (advancePlayback, called by
// the host, possibly from another thread) while the game appends to the queue.
#pragma once

#include <cstdint>
#include <mutex>
#include <string_view>

#include "host/host.h"

namespace vortaki {

enum class Articulation { Normal, Legato, Staccato };
enum class MusicMode { Foreground, Background };

struct MusicState {
  int tempo = 120;       // quarter notes per minute, 32..255
  int noteLength = 4;    // 1 whole .. 64 sixty-fourth
  int octave = 4;        // 0..6
  Articulation articulation = Articulation::Normal;
  MusicMode musicMode = MusicMode::Foreground;
};

class Speaker : public PlaybackClient {
 public:
  explicit Speaker(Host& host);

  // frequency in Hz (rounded halves to even), duration in clock ticks of 1/18.2 s.
  void Tone(double frequencyHz, float durationTicks);
  void PlayMusic(std::string_view music);
  void Beep();

  void advancePlayback(std::uint64_t baseTick) override;

  // Read side, for the replay's state and the tests.
  MusicState musicState() const;
  int queuedEntries() const;
  bool playing() const;

 private:
  Host& host_;
  mutable std::mutex mutex_;
  MusicState music_;
  // The queue and playback model are private to speaker.cpp.
};

}  // namespace vortaki
