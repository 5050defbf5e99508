// The speaker's calls: the waits of the busy rule and the full queue as
// loops on emulated time, the queue model guarded by one mutex that the
// playback tick shares, and every entry start reported to the host's sound sink.
#include "services/speaker.h"

#include <algorithm>
#include <cmath>

#include "seam/pacing_costs.h"
#include "services/game_error.h"
#include "services/rounding.h"

namespace vortaki {
namespace {

constexpr double kToneUnitsPerClockTick = 22.0;  // a tone's length unit: 1/400 s nominally
constexpr int kLowestToneHz = 37;
constexpr int kHighestToneHz = 32767;
constexpr ToneEntry kAlert{EntryKind::Tone, 146, 800};  // 0.25 s at 800 Hz

int checkedToneFrequency(double frequencyHz) {
  if (!std::isfinite(frequencyHz)) throw GameError(kIllegalFunctionCall);
  const double hz = std::nearbyint(frequencyHz);
  if (hz == 0.0) return 0;
  if (hz < kLowestToneHz || hz > kHighestToneHz) throw GameError(kIllegalFunctionCall);
  return static_cast<int>(hz);
}

}  // namespace

Speaker::Speaker(Host& host) : host_(host) {}

std::unique_lock<std::mutex> Speaker::lockAtNow() {
  // Read the clock before locking: the host may call advancePlayback while
  // it holds locks of its own.
  const std::uint64_t tick = nanosToBaseTick(host_.now());
  std::unique_lock<std::mutex> lock(mutex_);
  playTo(tick);
  return lock;
}

void Speaker::playTo(std::uint64_t baseTick) {
  SoundSink& sink = host_.soundSink();
  queue_.advance(baseTick, [&sink](std::uint64_t tick, int freqHz) { sink.sound(tick, freqHz); });
  idle_.store(!queue_.playing());
}

void Speaker::startLocked() {
  queue_.start(queue_.tick() + 1);
  idle_.store(!queue_.playing());
}

void Speaker::waitLocked(std::unique_lock<std::mutex>& lock, WaitFor what) {
  for (;;) {
    // Something queued but not playing would never drain: play it.
    if (!queue_.playing()) startLocked();
    std::uint64_t wakeTick = 0;
    switch (what) {
      case WaitFor::NotBusy:
        if (!queue_.busy()) return;
        wakeTick = queue_.nextBusyChange();
        break;
      case WaitFor::Room:
        if (!queue_.full()) return;
        wakeTick = queue_.entryEnd();
        break;
      case WaitFor::Stopped:
        if (!queue_.playing()) return;
        wakeTick = queue_.entryEnd();
        break;
    }
    lock.unlock();
    // The host plays the queue on from inside its wait; a playback thread
    // that lags behind is caught up below.
    host_.waitUntil(baseTickToNanos(wakeTick));
    const std::uint64_t tick = nanosToBaseTick(host_.now());
    lock.lock();
    playTo(tick);
  }
}

void Speaker::appendLocked(std::unique_lock<std::mutex>& lock, const ToneEntry& entry) {
  if (queue_.full()) {
    startLocked();
    waitLocked(lock, WaitFor::Room);
  }
  queue_.append(entry);
}

void Speaker::tone(double frequencyHz, float durationTicks) {
  host_.spend(pacing::kServiceCall);
  const double duration = durationTicks;
  if (!(duration >= 0.0 && duration < 65535.5)) throw GameError(kIllegalFunctionCall);
  auto lock = lockAtNow();
  if (duration == 0.0) {
    if (queue_.stop()) host_.soundSink().sound(queue_.tick(), 0);
    idle_.store(true);
    return;
  }
  const std::int64_t n = std::min<std::int64_t>(roundHalfEven(duration * kToneUnitsPerClockTick), 65535);
  if (n == 0) return;
  if (music_.musicMode == MusicMode::Foreground) waitLocked(lock, WaitFor::NotBusy);
  const int freqHz = checkedToneFrequency(frequencyHz);
  const auto ticks = static_cast<std::uint16_t>(std::min<std::int64_t>(n + n / 2, 65535));
  appendLocked(lock, ToneEntry{EntryKind::Tone, ticks, static_cast<std::uint16_t>(freqHz)});
  startLocked();
}

void Speaker::playMusic(std::string_view music) {
  host_.spend(pacing::kServiceCall);
  MusicState state = musicState();
  bool appended = false;
  const auto emit = [&](const ToneEntry& entry) {
    auto lock = lockAtNow();
    appendLocked(lock, entry);
    appended = true;
  };
  try {
    parseMusic(music, state, emit);
  } catch (...) {
    // What was read before the fault keeps its effect, and its entries
    // play: a later wait on the queue must not find it stopped.
    std::lock_guard<std::mutex> lock(mutex_);
    music_ = state;
    if (appended) startLocked();
    throw;
  }
  auto lock = lockAtNow();
  music_ = state;
  if (appended) startLocked();
  if (music_.musicMode == MusicMode::Foreground) waitLocked(lock, WaitFor::NotBusy);
}

void Speaker::beep() {
  host_.spend(pacing::kServiceCall);
  auto lock = lockAtNow();
  waitLocked(lock, WaitFor::Stopped);
  queue_.append(kAlert);
  startLocked();
}

void Speaker::advancePlayback(std::uint64_t baseTick) {
  std::lock_guard<std::mutex> lock(mutex_);
  playTo(baseTick);
}

MusicState Speaker::musicState() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return music_;
}

int Speaker::queuedEntries() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return queue_.entries();
}

bool Speaker::playing() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return queue_.playing();
}

}  // namespace vortaki
