// Reading a key script into timed presses, and writing a recording. Num Lock
// is a state of the script: off at start, toggled by each "numlock" line,
// and it decides what the keypad keys type from then on.
#include "host/recording/key_script.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string_view>

#include "host/platform/platform.h"
#include "seam/pacing_costs.h"
#include "host/recording/emulated_seconds.h"
#include "host/recording/key_names.h"
#include "host/recording/clock_text.h"
#include "host/recording/usage_error.h"

namespace vortaki::replay {

namespace {

constexpr std::string_view kHeaderStart = "# vortaki recording";
constexpr std::string_view kStopStart = "# stopped at ";

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// The line's words, split at blanks.
std::vector<std::string_view> words(std::string_view line) {
  std::vector<std::string_view> out;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && isBlank(line[i])) ++i;
    const std::size_t start = i;
    while (i < line.size() && !isBlank(line[i])) ++i;
    if (i > start) out.push_back(line.substr(start, i - start));
  }
  return out;
}

// The header's start clock; throws for a malformed header or another cost table.
TimeOfDay readHeader(std::string_view line, const std::string& where) {
  std::optional<TimeOfDay> clock;
  std::optional<std::string_view> costs;
  const std::vector<std::string_view> parts = words(line.substr(kHeaderStart.size()));
  for (std::string_view part : parts) {
    if (part.starts_with("clock=")) {
      clock = parseClock(std::string(part.substr(6)));
      if (!clock) throw UsageError(where + "the recording's clock must be HH:MM:SS.cc, got " + replay::quoted(part.substr(6)));
    } else if (part.starts_with("costs=")) {
      costs = part.substr(6);
    }
  }
  if (!clock) throw UsageError(where + "the recording's header names no clock=HH:MM:SS.cc");
  const std::string ours = std::to_string(pacing::kCostTableVersion);
  if (!costs) throw UsageError(where + "the recording's header names no costs=VERSION");
  if (*costs != ours) {
    throw UsageError(where + "recorded with version " + replay::quoted(*costs) + " of the pacing costs, but this game has version " +
                     ours + ": it would not play the same");
  }
  return *clock;
}

// A first line such as "# vortaki recordin ...": meant as a header, mistyped.
bool looksLikeAHeader(std::string_view line) {
  std::string lower;
  for (const char c : line) lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return line.starts_with('#') && lower.find("vortaki") != std::string::npos;
}

}  // namespace

KeyScript readKeyScript(std::istream& in, const std::string& source) {
  std::string text, line;
  while (std::getline(in, line)) {
    text += line;
    if (!in.eof()) text += '\n';  // a last line without its newline stays so
  }
  if (in.bad()) throw UsageError(source + ": cannot be read");
  return readKeyScript(std::string_view(text), source);
}

KeyScript readKeyScript(std::string_view text, const std::string& source) {
  KeyScript script;
  bool recording = false;
  bool numLock = false;
  bool pressAfterStop = false;
  Nanos last = 0;
  for (int number = 1; !text.empty(); ++number) {
    const std::size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    // The last line has no newline: a recording's was cut off while it was written.
    const bool cutOff = end == std::string_view::npos;
    text.remove_prefix(cutOff ? text.size() : end + 1);
    const std::string where = source + " line " + std::to_string(number) + ": ";
    if (number == 1 && line.starts_with(kHeaderStart)) {
      script.clock = readHeader(line, where);
      recording = true;
      continue;
    }
    if (number == 1 && looksLikeAHeader(line)) {
      script.warnings.push_back(where + "warning: " + replay::quoted(line) + " is no recording's header ('" +
                                std::string(kHeaderStart) + " clock=... costs=...'): read as a plain key script");
    }
    // Cut off while it was written: its newline never came.
    if (recording && cutOff) break;
    if (recording && line.starts_with(kStopStart)) {
      const std::vector<std::string_view> at = words(line.substr(kStopStart.size()));
      script.stoppedAt = at.size() == 1 ? parseSeconds(at[0]) : std::nullopt;
      if (!script.stoppedAt || *script.stoppedAt < last)
        throw UsageError(where + "expected '# stopped at TIME', TIME no earlier than the last press, got " +
                         replay::quoted(line));
      continue;
    }
    const std::vector<std::string_view> parts = words(line);
    if (parts.empty() || parts[0].front() == '#') continue;
    if (parts.size() != 2) throw UsageError(where + "expected 'TIME KEY', got " + replay::quoted(line));

    const std::optional<Nanos> at = parseSeconds(parts[0]);
    if (!at) throw UsageError(where + "TIME must be a number of seconds, got " + replay::quoted(parts[0]));
    if (*at < last) throw UsageError(where + "time " + replay::quoted(parts[0]) + " goes back before " + formatSeconds(last));
    last = *at;

    const std::optional<KeyEvent> key = keyFromName(parts[1], numLock);
    if (!key) throw UsageError(where + "unknown key " + replay::quoted(parts[1]));
    if (script.stoppedAt && !pressAfterStop) {
      pressAfterStop = true;
      script.warnings.push_back(where + "warning: a press after the game was stopped ('# stopped at')");
    }
    if (key->modifierOnly && key->scanCode == 0x45) numLock = !numLock;
    script.keys.push_back({*at, *key});
  }
  return script;
}

KeyScript readKeyScriptFile(const std::string& path, const std::string& prefix) {
  const std::filesystem::path where = platform::pathOf(path);
  std::ifstream file(where);
  // The whole path the player gave, and why.
  if (!file) throw UsageError(prefix + "cannot read " + path + ": " + std::strerror(errno));
  // A folder opens, and fails only at the first read, with no reason told.
  if (std::filesystem::is_directory(where)) throw UsageError(prefix + "cannot read " + path + ": " + std::strerror(EISDIR));
  return readKeyScript(file, path);
}

std::string recordingHeader(TimeOfDay clock) {
  return std::string(kHeaderStart) + " clock=" + formatClock(clock) +
         " costs=" + std::to_string(pacing::kCostTableVersion) + "\n";
}

std::string RecordingWriter::stopLine(Nanos at) { return std::string(kStopStart) + formatSeconds(at) + "\n"; }

std::string RecordingWriter::line(Nanos at, const KeyEvent& key) {
  return formatSeconds(at) + " " + nameOfKey(key, numLock_) + "\n";
}

}  // namespace vortaki::replay
