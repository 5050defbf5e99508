// The tone ring: records of kind (1 byte), length (2 bytes) and frequency
// (2 bytes, in place of the timer divisor so the pitch stays exact), wrapping
// byte by byte since 192 is no multiple of 5.
#include "services/tone_queue.h"

namespace vortaki {

bool ToneQueue::append(const ToneEntry& entry) {
  if (full()) return false;
  const int at = usedBytes_;
  putByte(at, static_cast<std::uint8_t>(entry.kind));
  putByte(at + 1, static_cast<std::uint8_t>(entry.ticks & 0xFF));
  putByte(at + 2, static_cast<std::uint8_t>(entry.ticks >> 8));
  putByte(at + 3, static_cast<std::uint8_t>(entry.freqHz & 0xFF));
  putByte(at + 4, static_cast<std::uint8_t>(entry.freqHz >> 8));
  usedBytes_ += kRecordBytes;
  if (entry.kind == EntryKind::Tone) ++waitingTones_;
  return true;
}

ToneEntry ToneQueue::pop() {
  ToneEntry e;
  e.kind = static_cast<EntryKind>(byteAt(0));
  e.ticks = static_cast<std::uint16_t>(byteAt(1) | (byteAt(2) << 8));
  e.freqHz = static_cast<std::uint16_t>(byteAt(3) | (byteAt(4) << 8));
  head_ = (head_ + kRecordBytes) % kRingBytes;
  usedBytes_ -= kRecordBytes;
  if (e.kind == EntryKind::Tone) --waitingTones_;
  return e;
}

bool ToneQueue::start(std::uint64_t firstTick) {
  if (playing_ || usedBytes_ == 0) return false;
  playing_ = true;
  hasEntry_ = false;
  entryEnd_ = firstTick > tick_ ? firstTick : tick_ + 1;
  return true;
}

bool ToneQueue::stop() {
  const bool was = playing_;
  head_ = 0;
  usedBytes_ = 0;
  waitingTones_ = 0;
  playing_ = false;
  hasEntry_ = false;
  return was;
}

std::uint64_t ToneQueue::nextBusyChange() const {
  // Busy falls away when the playing entry is down to its last tick, or,
  // failing that, when it ends and the next one is taken.
  if (hasEntry_ && entryEnd_ - 1 > tick_) return entryEnd_ - 1;
  return entryEnd_;
}

}  // namespace vortaki
