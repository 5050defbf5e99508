// One run of the whole program on the headless host, with the pictures,
// states and sound it was asked for collected in memory.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/frame.h"
#include "tools/replay/key_script.h"
#include "tools/replay/replay_options.h"

namespace vortaki::replay {

struct ReplayResult {
  struct Picture {
    std::string file;
    std::unique_ptr<Frame> frame;
  };
  struct State {
    std::string file;
    std::string json;
  };
  std::vector<Picture> pictures;  // in the order the --png options came
  std::vector<State> states;      // in the order the --state options came
  std::vector<std::int16_t> sound;  // only when a WAV was asked for
  Nanos stoppedAt = 0;
  bool ended = false;
};

// Runs the program until `options.until` or its end. Exceptions other than
// the host's stop escape: they are internal failures.
ReplayResult runProgram(const ReplayOptions& options, const std::vector<ScriptedKey>& keys);

}  // namespace vortaki::replay
