// The game's command line: a table of options, each one row in
// command_line.cpp, parsed without SDL so that it can be tested alone.
// Each option that takes a value takes it as the next argument or after '='.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace vortaki {

// What the player asked for on the command line.
struct CommandLine {
  bool help = false;
  bool version = false;
  // For this run only, over the settings file; unset: as the file says.
  std::optional<bool> fullscreen, mute, colourMarks;
  std::optional<int> scale, volume;
  std::string recordFile;  // --record: keep this game's keys in this file
  std::string playFile;    // --play: show this recording instead of taking keys
};

// Exit status for a command line the game cannot take.
inline constexpr int kExitUsage = 2;

// One option: its name ("--scale"), an optional one-letter alias ("-h"), the
// name of its value ("N"; empty for a switch), one line of help, and what it
// does, which returns an error message, or an empty string when it took the value.
struct OptionRow {
  const char* name;
  const char* alias;
  const char* value;
  const char* help;
  std::string (*apply)(CommandLine& options, const std::string& value);
};

const std::vector<OptionRow>& optionTable();

struct ParsedCommandLine {
  CommandLine options;
  std::string error;  // empty when every argument was taken
};

// The arguments after the program's name, by the game's table or another.
ParsedCommandLine parseCommandLine(const std::vector<std::string>& args,
                                   const std::vector<OptionRow>& table = optionTable());

// The usage, one line for each option of the table.
std::string usageText();

// "vortaki 1.0.0\n"
std::string versionText();

// What a command line the game cannot take prints: the error in one line,
// then where the usage is, not the usage itself.
std::string badCommandLineText(const std::string& error);

}  // namespace vortaki
