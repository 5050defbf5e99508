// The game's command line: what each argument list gives, and that the
// usage lists every option of the table.
#include "host/window/command_line.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

namespace vortaki {
namespace {

// One row of the tables below: an argument list and the outcome it must give. The lists hold no
// program name, so their first element is already parsed as an option.
struct Case {
  const char* name;
  std::vector<std::string> args;
  bool help, version;
  std::string error;  // the start of the message; empty: taken
};

TEST(CommandLine, TakesOrRefusesEachArgumentList) {
  const Case cases[] = {
      {"nothing", {}, false, false, ""},
      {"help", {"--help"}, true, false, ""},
      {"short help", {"-h"}, true, false, ""},
      {"version", {"--version"}, false, true, ""},
      {"both", {"--version", "--help"}, true, true, ""},
      {"unknown option", {"--fly"}, false, false, "unknown option '--fly'"},
      {"unknown short option", {"-x"}, false, false, "unknown option '-x'"},
      {"stray argument", {"game.bas"}, false, false, "unexpected argument 'game.bas'"},
      {"value on a switch", {"--help=yes"}, false, false, "--help takes no value"},
      {"bad one after a good one", {"--help", "--fly"}, true, false, "unknown option '--fly'"},
      {"-- ends the options", {"--version", "--"}, false, true, ""},
      {"an option after --", {"--", "--help"}, false, false, "unexpected argument '--help'"},
      {"a second --", {"--", "--"}, false, false, "unexpected argument '--'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ParsedCommandLine parsed = parseCommandLine(c.args);
    EXPECT_EQ(parsed.error, c.error);
    // A refused list is checked by its whole message alone; the help and version columns count
    // only in rows with an empty error.
    if (!c.error.empty()) continue;
    EXPECT_EQ(parsed.options.help, c.help);
    EXPECT_EQ(parsed.options.version, c.version);
  }
}

// An option with a value, as the game's own take theirs: "--answer yes|no".
const std::vector<OptionRow> kWithValue = {
    {"--answer", "", "WORD", "yes or no",
     [](CommandLine& o, const std::string& v) {
       // The returned text is the reason for the refusal. The parser puts the option's name before
       // it, so "maybe" ends as "--answer: expected yes or no, got 'maybe'".
       if (v != "yes" && v != "no") return "expected yes or no, got '" + v + "'";
       // The answer is kept in the version flag: yes sets it and no clears it, so "--answer=yes
       // --answer no" must end with false.
       o.version = v == "yes";
       // An empty string means the value is taken. It is spelled std::string() because both
       // returns must deduce the same type for the lambda.
       return std::string();
     }},
};

// The next argument is the value even when it looks like an option, so a second "--answer" is
// refused as a word. "--answer=" also supplies a value, the empty one, and only a list that ends
// after the name is a missing value.
TEST(CommandLine, TakesAValueAsTheNextArgumentOrAfterAnEqualsSign) {
  const Case cases[] = {
      {"next argument", {"--answer", "yes"}, false, true, ""},
      {"after =", {"--answer=yes"}, false, true, ""},
      {"empty after =", {"--answer="}, false, false, "--answer: expected yes or no, got ''"},
      {"an option as the value", {"--answer", "--answer"}, false, false, "--answer: expected yes or no, got '--answer'"},
      {"last one counts", {"--answer=yes", "--answer", "no"}, false, false, ""},
      {"missing", {"--answer"}, false, false, "--answer: missing value WORD"},
      {"refused", {"--answer", "maybe"}, false, false, "--answer: expected yes or no, got 'maybe'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ParsedCommandLine parsed = parseCommandLine(c.args, kWithValue);
    EXPECT_EQ(parsed.error, c.error);
    if (c.error.empty()) {
      EXPECT_EQ(parsed.options.version, c.version);
    }
  }
}

TEST(CommandLine, WindowOptionsOverrideTheSettingsForOneRun) {
  const ParsedCommandLine none = parseCommandLine({});
  EXPECT_FALSE(none.options.fullscreen || none.options.mute || none.options.scale || none.options.volume ||
               none.options.colourMarks);
  // Scale takes its value as the next argument and volume after an equals sign, so the game's own
  // table goes through both forms. Volume 0 is the lowest value allowed and must be taken.
  const ParsedCommandLine all =
      parseCommandLine({"--fullscreen", "--scale", "3", "--volume=0", "--mute", "--colour-marks"});
  EXPECT_EQ(all.error, "");
  EXPECT_EQ(all.options.fullscreen, true);
  EXPECT_EQ(all.options.mute, true);
  EXPECT_EQ(all.options.scale, 3);
  EXPECT_EQ(all.options.volume, 0);
  EXPECT_EQ(all.options.colourMarks, true);
  const std::pair<std::vector<std::string>, std::string> bad[] = {
      {{"--scale", "9"}, "--scale: '9' is not a whole number from 0 to 8"},
      {{"--volume=loud"}, "--volume: 'loud' is not a whole number from 0 to 100"},
      {{"--volume="}, "--volume: '' is not a whole number from 0 to 100"},
      {{"--scale"}, "--scale: missing value N"},
  };
  for (const auto& [args, error] : bad) {
    SCOPED_TRACE(args[0]);
    EXPECT_EQ(parseCommandLine(args).error, error);
  }
}

TEST(CommandLine, UsageNamesEveryOptionAndVersionIsTheProjects) {
  const std::string usage = usageText();
  // Searching backwards from position 0 can match only at the start, which makes this a prefix
  // test.
  EXPECT_EQ(usage.rfind("usage: vortaki", 0), 0u);
  for (const OptionRow& row : optionTable()) {
    SCOPED_TRACE(row.name);
    EXPECT_NE(usage.find(row.name), std::string::npos);
    // The help text must appear unbroken: wrapping it over two lines in the usage would fail here.
    EXPECT_NE(usage.find(row.help), std::string::npos);
  }
  // regex_match has to cover the whole text, so anything beyond three numbers and the final
  // newline fails.
  EXPECT_TRUE(std::regex_match(versionText(), std::regex("vortaki [0-9]+\\.[0-9]+\\.[0-9]+\n"))) << versionText();
}

}  // namespace
}  // namespace vortaki
