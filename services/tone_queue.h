// The tone output's queue and playback, as a pure model without locks or
// clocks: the 192-byte ring of 5-byte records the timer interrupt plays
// from, the waiting-tone count, the entry being played and its remaining
// base ticks. Time is counted in base ticks (2048 / 1,193,180 s); the owner
// advances the model and decides when to wait.
#pragma once

#include <array>
#include <cstdint>

namespace vortaki {

enum class EntryKind : std::uint8_t {
  Tone = 1,  // a tone, a rest or a pause: counts as a waiting tone
  Gap = 2,   // the silent tail that articulation puts after a note
};

struct ToneEntry {
  EntryKind kind = EntryKind::Tone;
  std::uint16_t ticks = 0;   // length in base ticks
  std::uint16_t freqHz = 0;  // 0 = silence
  friend bool operator==(const ToneEntry&, const ToneEntry&) = default;
};

class ToneQueue {
 public:
  static constexpr int kRingBytes = 192;
  static constexpr int kRecordBytes = 5;
  // A record is accepted while at most this many bytes are in use, so the
  // ring holds at most 38 records.
  static constexpr int kAcceptWhileUsedAtMost = 187;
  static constexpr int kMaxEntries = kAcceptWhileUsedAtMost / kRecordBytes + 1;

  // Appends one record; false (and nothing changes) when the ring is full.
  bool append(const ToneEntry& entry);

  // Starts playback if it is idle and anything is queued: the first entry
  // begins at base tick `firstTick` (at least the model's tick + 1).
  // Returns true when playback was started by this call.
  bool start(std::uint64_t firstTick);

  // Stops at once: the ring is emptied, the counts become 0. Returns true
  // when playback was running.
  bool stop();

  // Plays on to base tick `toTick` (never backwards), calling
  // onChange(tick, freqHz) for every entry that begins (0 for gaps and rests)
  // and for the moment playback runs dry (0).
  template <class OnChange>
  void advance(std::uint64_t toTick, OnChange&& onChange);

  std::uint64_t tick() const { return tick_; }
  int entries() const { return usedBytes_ / kRecordBytes; }  // queued, the playing one not counted
  bool full() const { return usedBytes_ > kAcceptWhileUsedAtMost; }
  bool playing() const { return playing_; }
  // Base ticks left of the entry being played, at tick().
  std::uint64_t remainingTicks() const { return playing_ && hasEntry_ ? entryEnd_ - tick_ : 0; }
  // When the entry being played ends (or, before the first one, when it begins).
  std::uint64_t entryEnd() const { return entryEnd_; }

  // Busy unless at most one tone waits and the playing entry has at most
  // one base tick left.
  bool busy() const { return (static_cast<std::uint64_t>(waitingTones_) | remainingTicks()) >= 2; }

  // The first tick at which busy() can become false (valid while busy and playing).
  std::uint64_t nextBusyChange() const;

 private:
  ToneEntry pop();
  void putByte(int offset, std::uint8_t b) { ring_[(head_ + offset) % kRingBytes] = b; }
  std::uint8_t byteAt(int offset) const { return ring_[(head_ + offset) % kRingBytes]; }

  std::array<std::uint8_t, kRingBytes> ring_{};
  int head_ = 0;       // offset of the oldest record
  int usedBytes_ = 0;  // bytes in use, a multiple of 5
  int waitingTones_ = 0;
  std::uint64_t tick_ = 0;
  bool playing_ = false;
  bool hasEntry_ = false;  // false between start() and the first entry's beginning
  std::uint64_t entryEnd_ = 0;
};

template <class OnChange>
void ToneQueue::advance(std::uint64_t toTick, OnChange&& onChange) {
  while (playing_ && entryEnd_ <= toTick) {
    const std::uint64_t at = entryEnd_;
    if (usedBytes_ == 0) {
      playing_ = false;
      hasEntry_ = false;
      onChange(at, 0);
      break;
    }
    const ToneEntry e = pop();
    hasEntry_ = true;
    entryEnd_ = at + e.ticks;
    onChange(at, e.kind == EntryKind::Gap ? 0 : static_cast<int>(e.freqHz));
  }
  if (toTick > tick_) tick_ = toTick;
}

}  // namespace vortaki
