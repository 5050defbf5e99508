// The table of the game's options and the parser that reads it.
#include "host/window/command_line.h"

#include <charconv>

#include "vortaki_version.h"

namespace vortaki {

namespace {

// A whole number from low to high, or an error.
std::string number(const std::string& value, int low, int high, std::optional<int>& out) {
  int n = 0;
  // from_chars skips no spaces and takes no plus sign, and it stops at the first character that
  // does not fit. For "8x" it reads 8 and leaves end at the "x", so the comparison of end below is
  // what refuses it. A number too large for int comes back as an error.
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), n);
  if (value.empty() || error != std::errc{} || end != value.data() + value.size() || n < low || n > high) {
    return "'" + value + "' is not a whole number from " + std::to_string(low) + " to " + std::to_string(high);
  }
  // Written only after every test has passed, so a refused value leaves the option as it was.
  out = n;
  return "";
}

}  // namespace

// Built on the first call and kept for the rest of the run, so references and row pointers into it
// stay valid. The parser and the usage text both read it: a new row is accepted and listed in the
// help, in this order. The lambdas capture nothing, as apply is a plain function pointer.
const std::vector<OptionRow>& optionTable() {
  static const std::vector<OptionRow> table = {
      {"--help", "-h", "", "show this help and exit",
       [](CommandLine& o, const std::string&) { o.help = true; return std::string(); }},
      {"--version", "", "", "show the version and exit",
       [](CommandLine& o, const std::string&) { o.version = true; return std::string(); }},
      {"--fullscreen", "", "", "start in full screen",
       [](CommandLine& o, const std::string&) { o.fullscreen = true; return std::string(); }},
      {"--scale", "", "N", "picture scale 1 to 8, or 0 to fit the window or screen",
       [](CommandLine& o, const std::string& v) { return number(v, 0, 8, o.scale); }},
      {"--volume", "", "N", "sound volume 0 to 100 (50: the game's own level)",
       [](CommandLine& o, const std::string& v) { return number(v, 0, 100, o.volume); }},
      {"--mute", "", "", "start with the sound off (Alt+M switches)",
       [](CommandLine& o, const std::string&) { o.mute = true; return std::string(); }},
      {"--colour-marks", "", "", "mark each alien colour with a shape of its own",
       [](CommandLine& o, const std::string&) { o.colourMarks = true; return std::string(); }},
      {"--record", "", "FILE", "record the game's keys into FILE as it is played",
       [](CommandLine& o, const std::string& v) {
         if (v.empty()) return std::string("empty file name");
         // Options are applied in the order given, so this row and --play each check for the
         // other; whichever comes second is refused.
         if (!o.playFile.empty()) return std::string("cannot record while playing a recording");
         o.recordFile = v;
         return std::string();
       }},
      {"--play", "", "FILE", "show the recording FILE (Pause, Tab held: fast, Esc: end)",
       [](CommandLine& o, const std::string& v) {
         if (v.empty()) return std::string("empty file name");
         if (!o.recordFile.empty()) return std::string("cannot play a recording while recording");
         o.playFile = v;
         return std::string();
       }},
  };
  return table;
}

namespace {

const OptionRow* findOption(const std::vector<OptionRow>& table, const std::string& name) {
  for (const OptionRow& row : table) {
    // An empty alias means the row has none. Without that test an empty argument would match the
    // first row lacking an alias.
    if (name == row.name || (*row.alias != '\0' && name == row.alias)) return &row;
  }
  return nullptr;
}

std::string quoted(const std::string& s) { return "'" + s + "'"; }

}  // namespace

// Applies each option as it is met and stops at the first error. Options before the error are
// already set in the result, so a caller must look at error first. When a value option is repeated
// the last one wins: "--scale 2 --scale 3" leaves 3.
ParsedCommandLine parseCommandLine(const std::vector<std::string>& args, const std::vector<OptionRow>& table) {
  ParsedCommandLine parsed;
  bool options = true;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // "--" ends the options; the game takes no other argument, so whatever
    // follows it is unexpected, an option's name included.
    if (options && arg == "--") {
      options = false;
      continue;
    }
    if (!options) {
      parsed.error = "unexpected argument " + quoted(arg);
      return parsed;
    }
    std::string name = arg;
    std::string value;
    // Kept apart from value because "--record=" gives an empty value, while "--record" alone takes
    // the next argument.
    bool hasValue = false;
    // Only names starting with "--" are split, and at the first '=': "--record=a=b" gives the
    // value "a=b", while "-h=1" stays whole and is reported as unknown.
    if (const std::size_t eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
      name = arg.substr(0, eq);
      value = arg.substr(eq + 1);
      hasValue = true;
    }
    const OptionRow* row = findOption(table, name);
    if (row == nullptr) {
      parsed.error = (arg.rfind("-", 0) == 0 ? "unknown option " : "unexpected argument ") + quoted(name);
      return parsed;
    }
    const bool takesValue = *row->value != '\0';
    if (!takesValue && hasValue) {
      parsed.error = name + " takes no value";
      return parsed;
    }
    if (takesValue && !hasValue) {
      if (i + 1 >= args.size()) {
        parsed.error = name + ": missing value " + row->value;
        return parsed;
      }
      // The next argument is taken whatever it looks like, so "--scale -1" reaches the range
      // check. Advancing i keeps the loop from reading the value as an option.
      value = args[++i];
    }
    // An empty string from apply means success. Otherwise the option's name goes in front:
    // "--scale: '9' is not a whole number from 0 to 8".
    if (std::string error = row->apply(parsed.options, value); !error.empty()) {
      parsed.error = name + ": " + error;
      return parsed;
    }
  }
  return parsed;
}

std::string usageText() {
  std::string text = "usage: vortaki [OPTION]...\n\nPlays VORTAKI in a window.\n\n";
  for (const OptionRow& row : optionTable()) {
    std::string left = "  ";
    if (*row.alias != '\0') left += std::string(row.alias) + ", ";
    left += row.name;
    if (*row.value != '\0') left += std::string(" ") + row.value;
    // Pads the left column to 22 characters. A longer entry gets one space instead, so the help
    // text never touches it: 12 characters grow to 22, and 22 grow to 23.
    left.resize(left.size() < 22 ? 22 : left.size() + 1, ' ');
    text += left + row.help + "\n";
  }
  text += "\nKeys: Left and Right or keypad 4 and 6 aim, space fires, the digits choose on the menu.\n"
          "The arrows send the keypad's keys as with Num Lock off, so they never type a digit;\n"
          "aim_left and aim_right in ~/.config/vortaki/vortaki.ini replace them (empty: the\n"
          "keypad alone). Alt+Enter full screen, Alt+M sound, Alt+S screenshot, Pause pause.\n"
          "\nExit status: 0 after play, 1 when the game cannot start, 2 for a bad option\n"
          "or a file given to --record or --play that cannot be used.\n";
  return text;
}

std::string versionText() { return std::string("vortaki ") + kVersion + "\n"; }

std::string badCommandLineText(const std::string& error) { return "vortaki: " + error + "\nTry 'vortaki --help'.\n"; }

}  // namespace vortaki
