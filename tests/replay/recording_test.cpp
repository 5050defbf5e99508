// Recordings as the window writes them and the replay tool reads them: every
// press named so that it reads back exactly, the header's start clock and
// cost-table version, and a last line cut off while it was written.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "seam/pacing_costs.h"
#include "host/recording/key_names.h"
#include "host/recording/key_script.h"
#include "tools/replay/replay.h"
#include "host/recording/usage_error.h"

namespace vortaki::replay {
namespace {

// The label goes into the trace of a failed comparison. The braces of key give scan code, extended
// flag, character and modifier-only flag in that order, so the right arrow and keypad 6 share 0x4D
// and differ in the extended flag.
struct Press {
  const char* what;
  KeyEvent key;
};

// Presses a window can deliver, the awkward ones above all.
const Press kPresses[] = {
    {"a digit", {0x02, false, '1', false}},
    {"a shifted letter", {0x1E, false, 'A', false}},
    {"space", {0x39, false, ' ', false}},
    {"enter", {0x1C, false, '\r', false}},
    {"keypad 4, Num Lock off", {0x4B, false, 0, false}},
    {"keypad 6, Num Lock on", {0x4D, false, '6', false}},
    {"keypad 6, Num Lock off again", {0x4D, false, 0, false}},
    {"the arrow right", {0x4D, true, 0, false}},
    {"F1", {0x3B, false, 0, false}},
    {"a letter on another layout's key", {0x10, false, 'a', false}},
    {"Ctrl+C", {0x2E, false, 3, false}},
    {"a code page 437 letter", {0x1A, false, static_cast<char>(0x84), false}},
    {"keypad Enter", {0x1C, true, '\r', false}},
    {"keypad 5, Num Lock off", {0x4C, false, 0, false}},
    {"Num Lock", {0x45, false, 0, true}},
    {"keypad 4 after Num Lock", {0x4B, false, '4', false}},
    {"Shift alone", {0x2A, false, 0, true}},
};

// Writes the table as one recording and reads it back. Keypad 6 carries '6' and then 0 with no Num
// Lock press between them, so a lock change must reach the reader through the text without adding
// a press: the count is compared too.
TEST(Recording, EveryPressReadsBackExactlyAtItsNanosecond) {
  RecordingWriter writer;
  std::string text = recordingHeader(TimeOfDay{21, 7, 5, 9});
  // Times run 1, 123456790, 246913579 and so on, using digits down to the nanosecond, so a time
  // rounded to micro- or milliseconds on its way through the text would differ.
  Nanos at = 1;
  for (const Press& p : kPresses) {
    text += writer.line(at, p.key);
    at += 123'456'789;  // no round number of anything
  }
  std::istringstream in(text);
  const KeyScript script = readKeyScript(in, "rec");
  ASSERT_EQ(script.keys.size(), std::size(kPresses));
  ASSERT_TRUE(script.clock);
  EXPECT_EQ(script.clock->hour, 21);
  // A value below ten shows that .09 comes back as 9 and not as 90.
  EXPECT_EQ(script.clock->hundredths, 9);
  at = 1;
  for (std::size_t i = 0; i < script.keys.size(); ++i) {
    SCOPED_TRACE(kPresses[i].what);
    const KeyEvent& want = kPresses[i].key;
    const KeyEvent& got = script.keys[i].key;
    EXPECT_EQ(script.keys[i].at, at);
    EXPECT_EQ(got.scanCode, want.scanCode);
    EXPECT_EQ(got.extended, want.extended);
    EXPECT_EQ(got.character, want.character);
    EXPECT_EQ(got.modifierOnly, want.modifierOnly);
    at += 123'456'789;
  }
}

// The header decides how the tail is treated: '1 a' and '2 b' without a last newline give one
// press after a header and two without it. The remnant '2 b' is dropped though it reads as a whole
// press, because it may be the start of '2 backspace'.
TEST(Recording, ALastLineCutOffWhileWrittenIsLeftOutButAPlainScriptKeepsIt) {
  const std::string header = recordingHeader(TimeOfDay{});
  struct Case {
    const char* what;
    std::string text;
    std::size_t presses;
  } cases[] = {
      {"whole", header + "1 a\n2 b\n", 2},
      {"cut in the key", header + "1 a\n2 spa", 1},
      {"cut in the time", header + "1 a\n2.00", 1},
      {"cut before its newline", header + "1 a\n2 b", 1},
      {"a plain script without its last newline", "1 a\n2 b", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::istringstream in(c.text);
    EXPECT_EQ(readKeyScript(in, "rec").keys.size(), c.presses);
  }
}

TEST(Recording, TheReplayToolTakesTheHeadersClockAndRefusesAnotherCostTable) {
  const std::string state = ::testing::TempDir() + "recording-state.json";
  // Feeds the script as standard input and adds the shared options after the case's own. A
  // completed call replaces the one state file, so its text has to be fetched before the next
  // call.
  const auto run = [&](const std::string& script, std::vector<std::string> args, std::string& err) {
    std::istringstream in(script);
    std::ostringstream out, errors;
    args.insert(args.end(), {"--keys", "-", "--until", "1", "--state", "end=" + state});
    const int status = runReplay(args, in, out, errors);
    err = errors.str();
    return status;
  };
  const auto stateText = [&] {
    std::ifstream f(state);
    return std::string(std::istreambuf_iterator<char>(f), {});
  };
  std::string err;
  const std::string version = std::to_string(pacing::kCostTableVersion);
  ASSERT_EQ(run("# vortaki recording clock=23:59:59.50 costs=" + version + "\n0.5 a\n", {}, err), kExitDone) << err;
  const std::string fromHeader = stateText();
  ASSERT_EQ(run("0.5 a\n", {"--clock", "23:59:59.50"}, err), kExitDone) << err;
  EXPECT_EQ(fromHeader, stateText()) << "the header's clock is the run's start clock";
  ASSERT_EQ(run("# vortaki recording clock=23:59:59.50 costs=" + version + "\n0.5 a\n", {"--clock", "08:00:00.00"}, err),
            kExitDone);
  EXPECT_NE(fromHeader, stateText()) << "--clock given wins over the header";

  // A recording stopped in the window stops there; --until given wins.
  const std::string stopped = "# vortaki recording clock=23:59:59.50 costs=" + version + "\n0.5 a\n# stopped at 0.75\n";
  // Leaves out the --until that run adds, so that the stop line in the script, or an --until in
  // args, sets the end. The status is checked with EXPECT because ASSERT cannot be used in a
  // function that returns a value.
  const auto runStopped = [&](std::vector<std::string> args) {
    std::istringstream in(stopped);
    std::ostringstream out, errors;
    args.insert(args.end(), {"--keys", "-", "--state", "end=" + state});
    EXPECT_EQ(runReplay(args, in, out, errors), kExitDone) << errors.str();
    return stateText();
  };
  EXPECT_NE(runStopped({}).find("\"time\": 0.75,"), std::string::npos) << stateText();
  EXPECT_NE(runStopped({"--until", "2"}).find("\"time\": 2,"), std::string::npos) << stateText();

  struct Bad {
    const char* what;
    std::string header;
    const char* message;
  } bad[] = {
      {"another cost table", "# vortaki recording clock=10:00:00.00 costs=0\n", "line 1: recorded with version '0'"},
      {"no clock", "# vortaki recording costs=1\n", "names no clock"},
      {"a bad clock", "# vortaki recording clock=25:00:00.00 costs=1\n", "HH:MM:SS.cc"},
      {"no version", "# vortaki recording clock=10:00:00.00\n", "names no costs"},
      {"a stop before the last press", "# vortaki recording clock=10:00:00.00 costs=" + version + "\n2 b\n# stopped at 1\n",
       "line 3: expected '# stopped at TIME'"},
  };
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.what);
    EXPECT_EQ(run(b.header + "1.5 a\n", {}, err), kExitUsage);
    EXPECT_NE(err.find(b.message), std::string::npos) << err;
  }
}

}  // namespace
}  // namespace vortaki::replay
