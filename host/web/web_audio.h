// The speaker's output on the page: the sample renderer runs on the browser's
// audio thread (web/sound.js), and each change goes to it with the audio
// frame it starts at. That frame is the change's own sample plus a fixed
// offset, so a tune keeps its exact sample spacing: how far the audio
// thread's rendering runs ahead of the page's clock, plus a distance that
// covers how late the page's thread may learn of a change. The offset is set
// again only when the audio clock has drifted from the page's clock, and
// after the page has stopped its audio output while nothing sounded: that
// clock stood still meanwhile.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "seam/host.h"

namespace vortaki {

class WebAudio : public SoundSink {
 public:
  // Hands a change to the audio thread: from audio frame `frame` on, freqHz.
  using Post = std::function<void(std::int64_t frame, int freqHz)>;

  // How far behind the page's clock a change is placed, beyond the
  // rendering's average lead: the browser renders in bursts of about 10 ms
  // (so the rendering runs up to half a burst past its average), the page's
  // thread learns of a change during a wait only when the audio thread next
  // reports (every 5.3 ms) and it is busy drawing for a few milliseconds at
  // times; the lead first measured may be half a burst off its average (24 ms
  // in all).
  static constexpr std::int64_t kDistance = 1152;
  // How far the audio clock may drift from the page's before the sound is
  // placed anew: 10 ms.
  static constexpr std::int64_t kMaxDrift = 480;

  // Asks the page to start its audio output again.
  using Wake = std::function<void()>;

  explicit WebAudio(Post post, Wake wake = [] {}) : post_(std::move(post)), wake_(std::move(wake)) {}

  // The page has an audio output from now on.
  void open() { open_ = true; }

  // The page stops its audio output, nothing sounding: the audio clock
  // stands still from now on while the page's goes on. The next change wakes
  // the output, and it and the changes after it are held until the audio
  // thread's first report after that, which places the sound anew.
  void sleep() { asleep_ = true; }
  bool asleep() const { return asleep_; }

  // SoundSink
  void sound(std::uint64_t tick, int freqHz) override;

  // The audio thread has rendered every frame before `renderedFrame`, seen at
  // page time `pageNow`. Asleep, only a report of frames rendered after the
  // output woke may come here.
  void follow(std::int64_t renderedFrame, Nanos pageNow);

  std::size_t placements() const { return placements_; }  // times the offset was set
  double lead() const { return lead_; }
  std::int64_t offset() const { return offset_; }  // audio frame - emulated sample

 private:
  void place(double lead);

  const Post post_;
  const Wake wake_;
  bool open_ = false;
  bool asleep_ = false;
  std::vector<std::pair<std::int64_t, int>> held_;  // emulated sample, freqHz
  bool following_ = false;
  // Audio frame = emulated sample + offset_.
  std::int64_t offset_ = kDistance;
  // How far the rendering runs ahead of the page's clock, smoothed; and that
  // lead when offset_ was set.
  double lead_ = 0;
  double placedLead_ = 0;
  std::size_t placements_ = 0;
};

}  // namespace vortaki
