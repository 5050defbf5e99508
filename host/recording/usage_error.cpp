// How values are quoted in the tool's messages.
#include "host/recording/usage_error.h"

namespace vortaki::replay {

std::string quoted(std::string_view value) {
  constexpr std::size_t kShown = 40;
  std::string text = "'";
  for (char c : value.substr(0, kShown)) text += (c >= 0x20 && c < 0x7F) ? c : '?';
  text += value.size() > kShown ? "'..." : "'";
  return text;
}

}  // namespace vortaki::replay
