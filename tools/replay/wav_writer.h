// Sound as a WAV file, mono 16-bit signed PCM, written as it is rendered:
// the speaker's changes come in as the run makes them, the samples go to the
// file in small blocks, and the header's sizes are filled in at the end. So
// however long the run, only one block of samples is ever in memory.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "host/files/safe_file.h"
#include "seam/host.h"
#include "seam/time_base.h"
#include "services/sound_renderer.h"

namespace vortaki::replay {

class WavWriter : public SoundSink {
 public:
  // The file replaces `path` only when finish() succeeds; "-", a device or
  // a pipe is streamed. Nothing after `until` is ever rendered.
  WavWriter(std::string path, Nanos until);

  // SoundSink: from base tick `tick` on, `freqHz` (0: silence).
  void sound(std::uint64_t tick, int freqHz) override;

  // Renders the rest up to `endTime` (no later than `until`) and puts the
  // file in place. False, with a message naming the file, on any failure.
  bool finish(Nanos endTime, std::string& error);

 private:
  void renderTo(std::int64_t sample);

  SafeFile file_;
  SoundRenderer voice_;
  std::int64_t untilSample_;
  std::array<std::int16_t, 4096> block_{};
  std::array<char, 2 * 4096> bytes_{};
};

}  // namespace vortaki::replay
