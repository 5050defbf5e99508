// The timeline's key schedule.
#include "seam/emulated_timeline.h"

namespace vortaki {

// Keys given out of time order are slotted in after every one due no later,
// so each still arrives at its own time.
void EmulatedTimeline::schedule(Nanos at, const KeyEvent& key) {
  const auto pos = std::upper_bound(scheduled_.begin(), scheduled_.end(), at,
                                    [](Nanos t, const TimedKey& k) { return t < k.at; });
  scheduled_.insert(pos, {at, key});
}

}  // namespace vortaki
