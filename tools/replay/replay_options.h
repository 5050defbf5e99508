// The command line of vortaki-replay:
//   [--clock HH:MM:SS.cc] [--keys FILE] [--until SECONDS]
//   [--png WHEN=FILE]... [--state WHEN=FILE]... [--wav FILE] [--help] [--version]
// Each option takes its value as the next argument or after '='.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "seam/host.h"
#include "seam/time_base.h"
#include "host/recording/usage_error.h"

namespace vortaki::replay {

// A picture or a state to write: at emulated time `when`, or at the stop.
struct OutputRequest {
  std::optional<Nanos> when;  // empty: "end", the moment the run stops
  std::string file;
};

struct ReplayOptions {
  TimeOfDay clock;  // 12:00:00.00
  bool clockGiven = false;  // --clock came: it wins over a recording's header
  std::optional<std::string> keysFile;  // "-" is standard input
  Nanos until = 900 * kNanosPerSecond;
  bool untilGiven = false;  // --until came: it wins over a recording's stop
  std::vector<OutputRequest> pngs;
  std::vector<OutputRequest> states;
  std::optional<std::string> wavFile;
  bool help = false;
  bool version = false;
};

// Throws UsageError naming the option for anything it cannot take.
ReplayOptions parseOptions(const std::vector<std::string>& args);

extern const char* const kUsage;

}  // namespace vortaki::replay
