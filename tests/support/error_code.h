// The machine's error code that an operation raises, for tests of failures.
#pragma once

#include "services/game_error.h"

namespace vortaki::testing {

// The code of the GameError that `f` raises, or 0 when it raises none.
template <typename F>
int ErrorCodeOf(F&& f) {
  try {
    f();
  } catch (const GameError& e) {
    return e.code();
  }
  return 0;
}

}  // namespace vortaki::testing
