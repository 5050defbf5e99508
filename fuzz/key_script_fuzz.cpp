// Any key script: its presses, in time order, or a UsageError naming the line.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "host/recording/key_script.h"
#include "host/recording/usage_error.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vortaki::replay;
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  try {
    const std::vector<vortaki::TimedKey> keys = parseKeyScript(in, "fuzz");
    for (std::size_t i = 1; i < keys.size(); ++i)
      if (keys[i].at < keys[i - 1].at) __builtin_trap();
  } catch (const UsageError& e) {
    if (std::string(e.what()).rfind("fuzz", 0) != 0) __builtin_trap();  // the message names the script
  }
  return 0;
}
