// One run of the whole program on the headless host. Each picture and state
// it was asked for is handed over the moment it is taken, and the speaker's
// changes as they happen, so nothing piles up however long the run.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "seam/frame.h"
#include "seam/host.h"
#include "host/recording/key_script.h"
#include "tools/replay/replay_options.h"

namespace vortaki::replay {

struct ReplaySinks {
  std::function<void(std::size_t png, const Frame& frame)> picture;        // index into options.pngs
  std::function<void(std::size_t state, const std::string& json)> state;  // index into options.states
  SoundSink* sound = nullptr;  // none: the sound is not kept
};

struct ReplayResult {
  Nanos stoppedAt = 0;
  bool ended = false;
};

// Runs the program until `options.until` or its end. Exceptions other than
// the host's stop escape: they are internal failures.
ReplayResult runProgram(const ReplayOptions& options, const std::vector<TimedKey>& keys, const ReplaySinks& sinks);

}  // namespace vortaki::replay
