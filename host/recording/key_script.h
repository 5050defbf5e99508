// The key script: one press a line, "TIME KEY", TIME in emulated seconds
// since program start and never decreasing; blank lines and lines starting
// with '#' are skipped.
//
// A recording (vortaki --record) is a key script whose first line is its
// header, "# vortaki recording clock=HH:MM:SS.cc costs=N": the time of day
// the game started at, and the version of the cost table it ran on
// (seam/pacing_costs.h), without which it would not play the same. Its
// presses come at the exact emulated nanosecond the game took them. A
// recording's last line without its newline was cut off while it was being
// written (the window closed, the machine went down): it is left out. A
// recording of a game whose window was closed ends "# stopped at TIME": the
// emulated time at which it stopped.
#pragma once

#include <istream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "seam/emulated_timeline.h"
#include "seam/host.h"
#include "seam/key_event.h"
#include "seam/time_base.h"

namespace vortaki::replay {

struct KeyScript {
  std::vector<TimedKey> keys;
  std::optional<TimeOfDay> clock;  // a recording's start clock
  std::optional<Nanos> stoppedAt;  // where a recording's game was stopped
  // What reads but is likely a mistake: a first line that looks like a
  // recording's header and is not one, a press after "# stopped at".
  std::vector<std::string> warnings;
};

// `source` names the script in messages. Throws UsageError naming the line
// for a malformed line, an unknown key, a time that goes back, a malformed
// header, or a recording made with another cost table.
KeyScript readKeyScript(std::istream& in, const std::string& source);
// The same from a script in memory (the page's, which has no streams).
KeyScript readKeyScript(std::string_view text, const std::string& source);

// The script in file `path`; `prefix` starts the message when it cannot be opened.
KeyScript readKeyScriptFile(const std::string& path, const std::string& prefix);

// The presses alone.
inline std::vector<TimedKey> parseKeyScript(std::istream& in, const std::string& source) {
  return readKeyScript(in, source).keys;
}

// A recording's first line, with its newline.
std::string recordingHeader(TimeOfDay clock);

// Writes a recording as the game takes its keys: one line for each press,
// with the script's Num Lock state kept so that each line reads back as
// exactly the press made.
class RecordingWriter {
 public:
  // "TIME KEY\n" for a press taken at emulated time `at`.
  std::string line(Nanos at, const KeyEvent& key);
  // "# stopped at TIME\n": the window was closed at emulated time `at`.
  static std::string stopLine(Nanos at);

 private:
  bool numLock_ = false;
};

}  // namespace vortaki::replay
