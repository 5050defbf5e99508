// Turning the speaker's changes (from base tick T on: frequency f, or
// silence for 0) into 48 kHz signed 16-bit mono samples: a band-limited
// (PolyBLEP) square wave, each change switched at the sample where its base
// tick begins, positions in integers so nothing drifts over a long tune.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "seam/time_base.h"

namespace vortaki {

// A streaming square-wave voice. Changes are given by absolute sample
// position and wait until the rendering reaches them. It never allocates and
// never blocks, so it can run in an audio callback; it is not thread-safe.
class SoundRenderer {
 public:
  static constexpr double kAmplitude = 0.3;  // of full scale
  static constexpr std::size_t kPendingCapacity = 256;

  // From `sample` on, sound freqHz (0, negative, or at or above the Nyquist
  // limit: silence). A change in the past takes effect at once; changes out
  // of order are moved up to the last one given. When too many changes are
  // pending, the oldest is applied early.
  void changeAt(std::int64_t sample, int freqHz);

  // Writes the next n samples.
  void render(std::int16_t* out, std::size_t n);

  // Moves on to `sample` without output (after an underrun, say), applying
  // the changes passed on the way. Never moves backwards.
  void skipTo(std::int64_t sample);

  std::int64_t position() const { return position_; }

 private:
  struct Change {
    std::int64_t sample;
    int freqHz;
  };
  void applyDue();
  void setFrequency(int freqHz);
  std::int16_t nextSample();

  std::array<Change, kPendingCapacity> pending_{};
  std::size_t head_ = 0, count_ = 0;
  std::int64_t position_ = 0;
  std::uint32_t phase_ = 0;      // of one period, in units of 2^-32
  std::uint32_t increment_ = 0;  // per sample; 0 = silent
};

struct ToneChange {
  std::uint64_t tick;  // base tick
  int freqHz;          // 0 = silence
};

// Renders changes (in tick order, silence before the first) from the start
// of emulated time up to `endTime`.
std::vector<std::int16_t> renderSound(const std::vector<ToneChange>& changes, Nanos endTime);

// The same for any list of {tick, freqHz} records (the headless host's sound log).
template <class Record>
std::vector<std::int16_t> renderSound(const std::vector<Record>& changes, Nanos endTime) {
  std::vector<ToneChange> plain;
  plain.reserve(changes.size());
  for (const Record& c : changes) plain.push_back(ToneChange{c.tick, c.freqHz});
  return renderSound(plain, endTime);
}

}  // namespace vortaki
