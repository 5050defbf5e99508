// Parsing the replay tool's command line into ReplayOptions.
#include "tools/replay/replay_options.h"

#include <cstdio>
#include <set>

#include "host/recording/clock_text.h"
#include "host/recording/emulated_seconds.h"
#include "host/recording/usage_error.h"

namespace vortaki::replay {

// Turns the command line into a ReplayOptions in one left-to-right pass, starting from the
// defaults of that struct. parseOptions splits each option from its value and passes picture and
// state requests on to parseRequest. The first thing it cannot take ends the pass with a
// UsageError, which runReplay prints before returning kExitUsage. The usage text is written by
// hand, so a changed default or option has to be repeated here.
const char* const kUsage =
    "usage: vortaki-replay [--clock HH:MM:SS.cc] [--keys FILE] [--until SECONDS]\n"
    "                      [--png WHEN=FILE]... [--state WHEN=FILE]... [--wav FILE]\n"
    "\n"
    "Runs the game on an emulated clock, headless and deterministic.\n"
    "  --clock HH:MM:SS.cc  time of day at program start (default 12:00:00.00)\n"
    "  --keys FILE          key script, one 'TIME KEY' a line; '-' reads standard input\n"
    "  --until SECONDS      stop after this many emulated seconds (default 900),\n"
    "                       or earlier when the program ends\n"
    "  --png WHEN=FILE      the screen as a player sees it at WHEN seconds, or 'end'\n"
    "  --state WHEN=FILE    the program's state as JSON at WHEN seconds, or 'end'\n"
    "  --wav FILE           everything the speaker sounded, 48000 Hz mono 16-bit\n"
    "                       (an output FILE of '-' is standard output)\n"
    "  --help               this text\n"
    "  --version            the version\n"
    "  --                   the end of the options\n"
    "\n"
    "Keys: a printable character, space enter esc tab backspace, kp0..kp9,\n"
    "left right up down home end pgup pgdn ins del, f1..f12, shift ctrl alt, numlock.\n"
    "Exit status: 0 done, 2 bad argument or key script, 1 internal failure.\n";

namespace {

// Splits at the first '=', so a file name may hold more of them: "5=a=b.png" gives the time 5 and
// the file "a=b.png".
OutputRequest parseRequest(const std::string& option, const std::string& value) {
  const std::size_t eq = value.find('=');
  if (eq == std::string::npos) throw UsageError(option + ": expected WHEN=FILE, got " + replay::quoted(value));
  const std::string when = value.substr(0, eq);
  OutputRequest request;
  request.file = value.substr(eq + 1);
  if (request.file.empty()) throw UsageError(option + ": no file name in " + replay::quoted(value));
  // For "end", `when` stays empty, which runProgram turns into a snapshot at the stop.
  if (when != "end") {
    request.when = parseSeconds(when);
    if (!request.when) throw UsageError(option + ": WHEN must be a number of seconds or 'end', got " + replay::quoted(when));
  }
  return request;
}

}  // namespace

ReplayOptions parseOptions(const std::vector<std::string>& args) {
  ReplayOptions options;
  std::set<std::string> given;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // "--" ends the options; the tool takes no other argument.
    if (arg == "--") {
      if (i + 1 < args.size()) throw UsageError("unexpected argument " + replay::quoted(args[i + 1]));
      break;
    }
    if (arg == "--help" || arg == "-h") {
      // Parsing goes on, so a bad argument after --help is still an error.
      options.help = true;
      continue;
    }
    if (arg == "--version") {
      options.version = true;
      continue;
    }
    // A lone "-" ends here too; it can only stand as an option's value.
    if (arg.rfind("--", 0) != 0) throw UsageError("unexpected argument " + replay::quoted(arg));

    std::string name = arg;
    std::optional<std::string> value;
    // Only the first '=' separates: "--png=5=out.png" leaves "5=out.png" for parseRequest to split
    // again.
    if (const std::size_t eq = arg.find('='); eq != std::string::npos) {
      name = arg.substr(0, eq);
      value = arg.substr(eq + 1);
    }
    const bool known = name == "--clock" || name == "--keys" || name == "--until" || name == "--png" ||
                       name == "--state" || name == "--wav";
    if (!known) throw UsageError("unknown option " + replay::quoted(name));
    if (!value) {
      if (i + 1 >= args.size()) throw UsageError(name + ": missing value");
      // The next argument is taken whatever it looks like, even with leading dashes, and the step
      // of `i` keeps it from being read as an option. "--keys=" does not come here: its value is
      // present but empty.
      value = args[++i];
    }
    // Given twice, one of them would be dropped without a word.
    const bool once = name != "--png" && name != "--state";
    if (once && !given.insert(name).second) throw UsageError(name + ": given twice; give it once");

    if (name == "--clock") {
      const auto clock = parseClock(*value);
      if (!clock) throw UsageError("--clock: expected HH:MM:SS.cc, got " + replay::quoted(*value));
      options.clock = *clock;
      options.clockGiven = true;
    } else if (name == "--keys") {
      if (value->empty()) throw UsageError("--keys: empty file name");
      options.keysFile = *value;
    } else if (name == "--until") {
      const auto until = parseSeconds(*value);
      if (!until)
        throw UsageError("--until: expected a number of seconds from 0 to " + std::to_string(kLongestSeconds) + ", got " +
                         replay::quoted(*value));
      options.until = *until;
      // Needed apart from the value: "--until 900" equals the default, yet must still win over a
      // recording's stop.
      options.untilGiven = true;
    } else if (name == "--png") {
      // Command-line order is kept, since the run hands each picture back by its index in this
      // list.
      options.pngs.push_back(parseRequest(name, *value));
    } else if (name == "--state") {
      options.states.push_back(parseRequest(name, *value));
    } else {
      // Only --wav is left by now; a name added to `known` needs its own branch above, or it would
      // set the sound file.
      if (value->empty()) throw UsageError("--wav: empty file name");
      options.wavFile = *value;
    }
  }
  return options;
}

}  // namespace vortaki::replay
