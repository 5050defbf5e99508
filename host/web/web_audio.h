// The speaker's output on the page: its changes go straight into the sample
// renderer, which the page's audio callback (a ScriptProcessorNode on the
// same thread) pulls from. Each change is placed a fixed distance behind the
// page's clock, so a tune keeps its exact sample spacing; that distance is
// set again only when the audio clock has drifted from the page's clock.
#pragma once

#include <cstddef>
#include <cstdint>

#include "host/host.h"
#include "services/sound_renderer.h"

namespace vortaki {

class WebAudio : public SoundSink {
 public:
  // The page asks for this many samples at a time: 5.3 ms at 48 kHz.
  static constexpr std::size_t kChunk = 256;
  // How far behind the page's clock a change is placed, when the renderer
  // runs level with that clock: the browser asks for three chunks at once
  // about every 16 ms, so a change may become known that long after its
  // time while the renderer has run three chunks further; 5 ms are room for
  // a late callback (37 ms in all).
  static constexpr std::int64_t kDistance = 6 * static_cast<std::int64_t>(kChunk) + 240;
  // How far the audio clock may drift from the page's before the sound is
  // placed anew: 10 ms.
  static constexpr std::int64_t kMaxDrift = 480;

  // The page has an audio output from now on.
  void open() { open_ = true; }
  bool isOpen() const { return open_; }

  // SoundSink
  void sound(std::uint64_t tick, int freqHz) override;

  // The audio callback: the next n samples, at page time `pageNow`.
  void fill(std::int16_t* out, std::size_t n, Nanos pageNow);

  std::size_t placements() const { return placements_; }  // times the distance was set
  double lead() const { return lead_; }

 private:
  bool open_ = false;
  SoundRenderer renderer_;
  // Renderer sample = emulated sample + offset_.
  std::int64_t offset_ = kDistance;
  // How far the renderer runs ahead of the page's clock, smoothed; and that
  // lead when offset_ was set. The renderer starts with the clock.
  double lead_ = 0;
  double placedLead_ = 0;
  std::size_t placements_ = 1;
};

}  // namespace vortaki
