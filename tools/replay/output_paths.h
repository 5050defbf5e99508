// Every file the tool writes must be a file of its own: two outputs on one
// path would lose one of them, and an output on the key script would replace
// the script it is read from.
#pragma once

#include "tools/replay/replay_options.h"

namespace vortaki::replay {

// Throws UsageError naming both options when two of them name one file.
void checkOutputPaths(const ReplayOptions& options);

}  // namespace vortaki::replay
