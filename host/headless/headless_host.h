// The headless host: an emulated clock that only ever jumps forward, keys
// from a script, pictures taken on request at step boundaries, and the
// speaker's output kept as a list of changes. It never reads the real clock,
// so a run with the same script is the same run every time.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

#include "seam/emulated_timeline.h"
#include "seam/host.h"

namespace vortaki {

class HeadlessHost : public Host, public SoundSink {
 public:
  static constexpr Nanos kNever = EmulatedTimeline::kNever;

  explicit HeadlessHost(TimeOfDay start = {});

  // A key press that reaches the keyboard at the first moment the clock
  // reaches `at`. Presses for the same moment arrive in the order given.
  void scheduleKey(Nanos at, const KeyEvent& key) {
    timeline_.schedule(at, key);
    updateNextDue();
  }
  // The program is stopped (ProgramStop) once the clock reaches `at`. The
  // clock runs past it only while a picture due by then waits for its frame
  // to be released, and then by at most kStopGrace; no key arrives after it.
  // A wait that nothing scheduled can end stops the run too.
  void stopAt(Nanos at) {
    timeline_.stopAt(at);
    updateNextDue();
  }
  static constexpr Nanos kStopGrace = kNanosPerSecond;
  // `take` runs at the first step boundary or wait at or after `at`; for a
  // picture, the first one whose frame is not held (see FrameSource::frameHeld).
  // Requests for the same moment run in the order given.
  void scheduleSnapshot(Nanos at, std::function<void()> take, bool picture = true);

  struct SoundChange {
    std::uint64_t tick;
    int freqHz;
  };
  const std::vector<SoundChange>& soundLog() const { return sound_; }
  // Hands the speaker's changes to `sink` as they happen instead of keeping
  // them in soundLog(), so a long run holds none of them.
  void streamSoundTo(SoundSink* sink) { soundStream_ = sink; }
  bool ended() const { return ended_; }
  const FrameSource* frames() const { return frames_; }

  // Host
  Nanos now() const override { return timeline_.now(); }
  TimeOfDay startTime() const override { return start_; }
  void spend(Nanos cost) override;
  void stepBoundary() override;
  void waitUntil(Nanos deadline) override;
  void attach(KeySink* keys, FrameSource* frames, PlaybackClient* playback) override;
  SoundSink& soundSink() override { return *this; }
  void programEnded() override { ended_ = true; }

  // SoundSink
  void sound(std::uint64_t tick, int freqHz) override {
    if (soundStream_ != nullptr)
      soundStream_->sound(tick, freqHz);
    else
      sound_.push_back({tick, freqHz});
  }

 private:
  struct ScheduledSnapshot {
    Nanos at;
    std::function<void()> take;
    bool picture;
  };

  // Advances the clock to t (never backwards) and lets everything due happen.
  // Returns true when a key press was delivered.
  bool advanceTo(Nanos t, bool boundary);
  bool advanceAndDeliver(Nanos t, bool boundary);
  // A step boundary with something due by its end; out of line, so the
  // common step is a few instructions.
  [[gnu::noinline]] void boundaryWithDue();
  Nanos nextEvent() const;
  bool blocked(const ScheduledSnapshot& s) const;
  // Takes every snapshot due now that is not blocked.
  void takeDueSnapshots();
  // The latest moment the clock may reach: the stop, or past it the end of the grace.
  Nanos clockLimit() const;
  // Recomputes nextDue_ after anything scheduled has changed.
  void updateNextDue();

  TimeOfDay start_;
  EmulatedTimeline timeline_;
  bool stopReached_ = false;
  Nanos nextTickAt_ = baseTickToNanos(1);  // when the playback client is next due
  std::deque<ScheduledSnapshot> snapshots_;
  std::vector<SoundChange> sound_;
  SoundSink* soundStream_ = nullptr;
  KeySink* keySink_ = nullptr;
  FrameSource* frames_ = nullptr;
  PlaybackClient* playback_ = nullptr;
  bool ended_ = false;
  // Before this moment nothing is due (no key, tick, picture or stop), so a
  // step or cost that ends earlier only moves the clock: most of them.
  Nanos nextDue_ = 0;
};

}  // namespace vortaki
