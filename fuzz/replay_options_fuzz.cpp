// Any command line of the replay tool (the input split into arguments at
// each NUL byte): options, or a UsageError; the same for the check that every
// output has a file of its own.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/replay/output_paths.h"
#include "tools/replay/replay_options.h"
#include "host/recording/usage_error.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vortaki::replay;
  std::vector<std::string> args(1);
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0)
      args.emplace_back();
    else
      args.back() += static_cast<char>(data[i]);
  }
  try {
    const ReplayOptions options = parseOptions(args);
    if (options.until < 0) __builtin_trap();
    checkOutputPaths(options);
  } catch (const UsageError&) {
  }
  return 0;
}
