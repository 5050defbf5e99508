// The run: keys and snapshots scheduled on the headless host, the program
// run until the host stops it or it ends, and whatever snapshot was not
// reached by then taken from the final state.
#include "tools/replay/replay_run.h"

#include <algorithm>
#include <functional>
#include <memory>

#include "game/program_flow.h"
#include "host/headless/headless_host.h"
#include "services/machine.h"
#include "host/recording/state_json.h"

namespace vortaki::replay {

namespace {

// One --png or --state, in the order the host needs them.
struct Snapshot {
  Nanos at;  // HeadlessHost::kNever for "end"
  std::function<void()> take;
  bool picture;
  bool taken = false;
};

// Swallows the speaker's changes when no sound was asked for.
class NoSound : public SoundSink {
 public:
  void sound(std::uint64_t, int) override {}
};

}  // namespace

ReplayResult runProgram(const ReplayOptions& options, const std::vector<TimedKey>& keys, const ReplaySinks& sinks) {
  HeadlessHost host(options.clock);
  Machine machine(host);
  NoSound noSound;
  host.streamSoundTo(sinks.sound != nullptr ? sinks.sound : &noSound);

  for (const TimedKey& k : keys) host.scheduleKey(k.at, k.key);
  host.stopAt(options.until);

  std::vector<Snapshot> snapshots;
  for (std::size_t i = 0; i < options.pngs.size(); ++i) {
    snapshots.push_back({options.pngs[i].when.value_or(HeadlessHost::kNever), [&sinks, &machine, i] {
                           const auto frame = std::make_unique<Frame>();
                           machine.screen.copyFrame(*frame);
                           sinks.picture(i, *frame);
                         },
                         true});
  }
  for (std::size_t i = 0; i < options.states.size(); ++i) {
    snapshots.push_back({options.states[i].when.value_or(HeadlessHost::kNever),
                         [&sinks, &host, &machine, i] { sinks.state(i, stateJson(host.now(), host.ended(), machine)); }, false});
  }
  // "end", and a moment the run never reaches, are taken at the stop; when
  // the program ends before it, from the final state below.
  for (Snapshot& s : snapshots) {
    host.scheduleSnapshot(
        std::min(s.at, options.until),
        [&s] {
          s.take();
          s.taken = true;
        },
        s.picture);
  }

  try {
    RunProgram(machine);
  } catch (const ProgramStop&) {
  }

  for (Snapshot& s : snapshots)
    if (!s.taken) s.take();

  ReplayResult result;
  // A picture waiting for its frame may have run the clock a little past the stop.
  result.stoppedAt = std::min(host.now(), options.until);
  result.ended = host.ended();
  return result;
}

}  // namespace vortaki::replay
