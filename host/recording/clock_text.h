// The time of day a game starts at, as the command line and a recording's
// header write it: HH:MM:SS.cc, the hundredths optional.
#pragma once

#include <optional>
#include <string>

#include "seam/host.h"

namespace vortaki::replay {

std::optional<TimeOfDay> parseClock(const std::string& text);
// HH:MM:SS.cc, as parseClock reads it.
std::string formatClock(TimeOfDay t);

}  // namespace vortaki::replay
