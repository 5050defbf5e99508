// The run: keys and snapshots scheduled on the headless host, the program
// run until the host stops it or it ends, and whatever snapshot was not
// reached by then taken from the final state.
#include "tools/replay/replay_run.h"

#include <algorithm>
#include <functional>

#include "game/program_flow.h"
#include "host/headless/headless_host.h"
#include "services/machine.h"
#include "services/sound_renderer.h"
#include "tools/replay/state_json.h"

namespace vortaki::replay {

namespace {

// One --png or --state, in the order the host needs them.
struct Snapshot {
  Nanos at;  // HeadlessHost::kNever for "end"
  std::function<void()> take;
  bool picture;
  bool taken = false;
};

}  // namespace

ReplayResult runProgram(const ReplayOptions& options, const std::vector<ScriptedKey>& keys) {
  ReplayResult result;
  HeadlessHost host(options.clock);
  Machine machine(host);

  for (const ScriptedKey& k : keys) host.scheduleKey(k.at, k.key);
  host.stopAt(options.until);

  result.pictures.resize(options.pngs.size());
  result.states.resize(options.states.size());
  std::vector<Snapshot> snapshots;
  for (std::size_t i = 0; i < options.pngs.size(); ++i) {
    result.pictures[i].file = options.pngs[i].file;
    snapshots.push_back({options.pngs[i].when.value_or(HeadlessHost::kNever), [&result, &machine, i] {
                           result.pictures[i].frame = std::make_unique<Frame>();
                           machine.screen.copyFrame(*result.pictures[i].frame);
                         },
                         true});
  }
  for (std::size_t i = 0; i < options.states.size(); ++i) {
    result.states[i].file = options.states[i].file;
    snapshots.push_back({options.states[i].when.value_or(HeadlessHost::kNever), [&result, &host, &machine, i] {
                           result.states[i].json = stateJson(host, machine);
                         },
                         false});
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

  // A picture waiting for its frame may have run the clock a little past the stop.
  result.stoppedAt = std::min(host.now(), options.until);
  result.ended = host.ended();
  if (options.wavFile) result.sound = renderSound(host.soundLog(), result.stoppedAt);
  return result;
}

}  // namespace vortaki::replay
