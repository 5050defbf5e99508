// The replay tool: its command line, its key script, its outputs, and short
// whole-program runs checked on their state.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "services/sound_renderer.h"
#include "tests/support/file_size_limit.h"
#include "host/recording/emulated_seconds.h"
#include "host/recording/key_names.h"
#include "host/recording/key_script.h"
#include "tools/replay/replay.h"
#include "tools/replay/replay_run.h"
#include "host/recording/state_json.h"

namespace vortaki::replay {
namespace {

namespace fs = std::filesystem;

// A scratch directory per test, removed afterwards.
class ReplayTest : public ::testing::Test {
 protected:
  // Test name and process id together keep tests that run at the same time in separate processes
  // out of one another's directory.
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::temp_directory_path() / ("vortaki_replay_" + std::string(info->name()) + "_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  // Runs after a failed ASSERT too, since that only returns from the test body.
  void TearDown() override { fs::remove_all(dir_); }

  std::string path(const std::string& name) const { return (dir_ / name).string(); }

  // Binary mode keeps a script's line ends as given. The stream is a temporary, closed at the end
  // of its statement, so the text is on file before the path is returned. An existing file is
  // replaced, which the tests that reuse the name "keys" rely on.
  std::string write(const std::string& name, const std::string& text) const {
    std::ofstream(path(name), std::ios::binary) << text;
    return path(name);
  }

  // A file that cannot be opened reads as an empty string, so callers that index into the bytes
  // check the size first.
  static std::string read(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  // Runs the tool inside the test process with input as its standard input. Both streams are
  // emptied first, so afterwards out_ and err_ hold the text of the latest run alone.
  int run(const std::vector<std::string>& args, const std::string& input = "") {
    std::istringstream in(input);
    out_.str("");
    err_.str("");
    return runReplay(args, in, out_, err_);
  }

  fs::path dir_;
  std::ostringstream out_, err_;
};

// The text of one field of the state JSON: up to its comma, or a whole object.
std::string jsonField(const std::string& json, const std::string& name) {
  // The quotes and the ": " are part of the search, so this depends on the writer putting exactly
  // one space after the colon. The first match in the text wins, whatever object it is in.
  const std::string key = "\"" + name + "\": ";
  const std::size_t at = json.find(key);
  if (at == std::string::npos) return "<missing " + name + ">";
  const std::size_t start = at + key.size();
  // An object ends at the first '}', so one with another object inside would be cut short. Other
  // values end at a comma or, for a last field, at the newline; strings keep their quotes, which
  // is why callers compare with "\"Text\"".
  const std::size_t end = json[start] == '{' ? json.find('}', start) + 1 : json.find_first_of(",\n", start);
  return json.substr(start, end - start);
}

std::uint32_t bigEndian32(const std::string& bytes, std::size_t at) {
  std::uint32_t v = 0;
  // The cast matters where char is signed: 640 is stored as 00 00 02 80, and 0x80 taken as a
  // negative char would set the upper bits. With it, v goes 0, 0, 2, 640.
  for (std::size_t i = 0; i < 4; ++i) v = v << 8 | static_cast<unsigned char>(bytes[at + i]);
  return v;
}

std::uint32_t littleEndian32(const std::string& bytes, std::size_t at) {
  std::uint32_t v = 0;
  // Goes from the last byte to the first. 48000 is stored as 80 BB 00 00, so v goes 0, 0, 0xBB,
  // 0xBB80. The decrement sits in the condition because an unsigned i cannot fall below zero to
  // end the loop.
  for (std::size_t i = 4; i-- > 0;) v = v << 8 | static_cast<unsigned char>(bytes[at + i]);
  return v;
}

// The tenth decimal alone does not settle the rounding: 2.5 nanoseconds goes to the even 2, but
// the 1 at the far end of 1.00000000250001 lifts it to 3. So the digits after the ninth all count.
TEST(EmulatedSeconds, ReadsDecimalSecondsExactly) {
  const struct {
    const char* text;
    Nanos expected;
  } cases[] = {
      {"0", 0},
      {"12", 12'000'000'000},
      {"0.25", 250'000'000},
      {".5", 500'000'000},
      {"3.", 3'000'000'000},
      {"1.0000000015", 1'000'000'002},   // half a nanosecond: to even
      {"1.0000000025", 1'000'000'002},
      {"1.00000000250001", 1'000'000'003},
      {"9.9999999999", 10'000'000'000},  // rounding carries into the seconds
  };
  for (const auto& c : cases) EXPECT_EQ(parseSeconds(c.text), c.expected) << c.text;
  // Signs, exponents and surrounding spaces are refused, and a point needs a digit on at least one
  // side. The last text is about 10^23 nanoseconds, more than 64 bits can hold.
  for (const char* bad : {"", ".", "-1", "+1", "1e3", " 1", "1 ", "abc", "inf", "1.2.3", "99999999999999"})
    EXPECT_FALSE(parseSeconds(bad)) << bad;
  EXPECT_EQ(formatSeconds(12'000'000'000), "12");
  // The fraction keeps its inner zeros down to the ninth place and loses the trailing ones.
  EXPECT_EQ(formatSeconds(3'000'000'001), "3.000000001");
  EXPECT_EQ(formatSeconds(250'000'000), "0.25");
}

// Num Lock changes a keypad key's character and not its scan code: kp4 is 0x4B with 0 or '4'. The
// left arrow has the same code and is told apart by the extended flag.
TEST(KeyNames, GiveThePcKeyboardsPresses) {
  const struct {
    const char* name;
    bool numLock;
    KeyEvent expected;
  } cases[] = {
      {"a", false, {0x1E, false, 'a', false}},
      {"A", false, {0x1E, false, 'A', false}},  // typed with Shift
      {"3", false, {0x04, false, '3', false}},
      {"!", false, {0x02, false, '!', false}},
      {"/", false, {0x35, false, '/', false}},
      {"space", false, {0x39, false, ' ', false}},
      {"enter", false, {0x1C, false, '\r', false}},
      {"esc", false, {0x01, false, 27, false}},
      {"backspace", false, {0x0E, false, 8, false}},
      {"kp4", false, {0x4B, false, 0, false}},
      {"kp4", true, {0x4B, false, '4', false}},
      {"kp6", false, {0x4D, false, 0, false}},
      {"kp0", true, {0x52, false, '0', false}},
      {"left", false, {0x4B, true, 0, false}},
      {"pgdn", false, {0x51, true, 0, false}},
      {"f1", false, {0x3B, false, 0, false}},
      {"f11", false, {0x57, false, 0, false}},
      {"shift", false, {0x2A, false, 0, true}},
      {"numlock", false, {0x45, false, 0, true}},
  };
  for (const auto& c : cases) {
    const auto key = keyFromName(c.name, c.numLock);
    // Must stop here on an unknown name, as the lines below dereference the result.
    ASSERT_TRUE(key) << c.name;
    EXPECT_EQ(key->scanCode, c.expected.scanCode) << c.name;
    EXPECT_EQ(key->extended, c.expected.extended) << c.name;
    EXPECT_EQ(key->character, c.expected.character) << c.name;
    EXPECT_EQ(key->modifierOnly, c.expected.modifierOnly) << c.name;
  }
  // "kp10" and "spacebar" begin with valid names, so a name has to match as a whole. The last two
  // are a control character and a byte outside ASCII.
  for (const char* bad : {"kp", "kp10", "f13", "spacebar", "\x01", "\xe9"}) EXPECT_FALSE(keyFromName(bad, false)) << bad;
}

TEST(KeyScript, SkipsCommentsAndTogglesNumLock) {
  std::istringstream script(
      "# a comment\n"
      "\n"
      "0.5 kp4\r\n"
      "   # an indented comment\n"
      "1 numlock\n"
      "1 kp4\n"
      "2.25 numlock\n"
      "3 kp6\n");
  const auto keys = parseKeyScript(script, "script");
  // Two keypad 4s, two Num Locks and a keypad 6: the toggles count as presses, comments and the
  // blank line do not. The second kp4 has the same time as the first numlock, so the order of the
  // lines decides that it is already on.
  ASSERT_EQ(keys.size(), 5u);
  EXPECT_EQ(keys[0].at, 500'000'000);
  EXPECT_EQ(keys[0].key.character, 0);
  EXPECT_EQ(keys[2].key.character, '4');  // Num Lock on
  EXPECT_EQ(keys[3].at, 2'250'000'000);
  EXPECT_EQ(keys[4].key.character, 0);  // off again
}

TEST(KeyScript, AMistypedHeaderAndAPressAfterTheStopAreWarnedAbout) {
  const std::string header = recordingHeader(TimeOfDay{});
  const struct {
    std::string text;
    std::vector<std::string> warnings;
  } cases[] = {
      {"# vortaki recordin clock=12:00:00.00\n1 space\n",
       {"s line 1: warning: '# vortaki recordin clock=12:00:00.00' is no recording's header ('# vortaki "
        "recording clock=... costs=...'): read as a plain key script"}},
      {header + "1 space\n# stopped at 2\n3 space\n4 space\n",
       {"s line 4: warning: a press after the game was stopped ('# stopped at')"}},
      {header + "1 space\n# stopped at 2\n", {}},
      {"# my own notes\n1 space\n", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::istringstream in(c.text);
    EXPECT_EQ(readKeyScript(in, "s").warnings, c.warnings);
  }
}

TEST(StateJson, NumbersReadBackAsTheExactFloat) {
  for (float v : {0.0f, 1.0f, 15.0f, 0.1f, 0.3f, 45296.78125f, -3.0f, 1e-30f, 3.4e38f}) {
    const std::string text = jsonNumber(v);
    // The text is read as a double and then narrowed, the way a reader of the state would get the
    // float back.
    EXPECT_EQ(static_cast<float>(std::strtod(text.c_str(), nullptr)), v) << text;
  }
  EXPECT_EQ(jsonNumber(0.1f), "0.10000000149011612");  // the float widened, not "0.1"
  EXPECT_EQ(jsonNumber(360.0f), "360");
  // The length is passed because a string built from the bare literal would end at its zero byte.
  EXPECT_EQ(jsonString(std::string("\0;", 2)), "\"\\u0000;\"");
  EXPECT_EQ(jsonString("a\"\\\r\x7f"), "\"a\\\"\\\\\\u000d\\u007f\"");
}

#if defined(__cpp_lib_to_chars)
// The numbers are written without to_chars, which some standard libraries
// lack for doubles, but must come out as to_chars writes them.
TEST(StateJson, NumbersAreWrittenAsToCharsWritesThem) {
  std::vector<float> values = {0.0f, -0.0f, 1e-45f, 1.17549435e-38f, 5e-5f, 1e-4f, 0.001f, 123456.0f, 1e15f,
                               1e16f, 1.5e17f, 8388608.0f, 16777216.0f, 3.4028235e38f, -2.5f, 100.0f};
  // A fixed start and wrapping 32-bit arithmetic give the same 20000 bit patterns in each run, so
  // a failure can be repeated.
  std::uint32_t bits = 12345;
  for (int i = 0; i < 20000; ++i) {  // a spread over every exponent
    bits = bits * 1664525u + 1013904223u;
    float v = 0;
    // Copies the pattern into a float unchanged; a conversion would give the number's value
    // instead. Infinities and NaNs among the patterns are then left out.
    std::memcpy(&v, &bits, sizeof v);
    if (std::isfinite(v)) values.push_back(v);
  }
  for (const float v : values) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, static_cast<double>(v));
    // to_chars writes no terminating zero, so the string is bounded by result.ptr.
    ASSERT_EQ(jsonNumber(v), std::string(buffer, result.ptr)) << "the float " << v;
  }
}
#endif

// The message must contain the given fragment. A signed 64-bit count of nanoseconds ends near
// 9223372036.85 seconds, and the named limit of 9223372029 lies a few seconds below that, with
// 9223372030 as the first value refused.
TEST_F(ReplayTest, BadArgumentsExitWithTwoAndNameTheOption) {
  const std::string script = write("keys", "1 space\n");
  const struct {
    std::vector<std::string> args;
    std::string named;
  } cases[] = {
      {{"--speed", "3"}, "--speed"},
      {{"--until=-1"}, "--until"},
      {{"--until", "ten"}, "--until"},
      {{"--until"}, "--until"},
      {{"--clock", "25:00:00.00"}, "--clock"},
      {{"--clock=12:60:00.00"}, "--clock"},
      {{"--clock", "12:00"}, "--clock"},
      {{"--png", "soon=a.png"}, "--png"},
      {{"--png", "3"}, "--png"},
      {{"--state", "end="}, "--state"},
      {{"--state=-2=s.json"}, "--state"},
      {{"--keys", path("no-such-file")}, "--keys"},
      {{script}, "unexpected argument"},
      // Checked before the run: given twice, one would be dropped; a
      // directory cannot take an output; a limit is named.
      {{"--wav", path("a.wav"), "--wav", path("b.wav")}, "--wav: given twice"},
      {{"--until", "1", "--until=2"}, "--until: given twice"},
      {{"--until", "9223372030"}, "from 0 to 9223372029"},
      {{"--state", "end=" + path("s.json"), "--png", "end=" + dir_.string()}, "--png: " + dir_.string() + ": Is a directory"},
      {{"--wav", dir_.string() + "/"}, "Is a directory"},
  };
  for (const auto& c : cases) {
    ::testing::Message args;
    for (const std::string& a : c.args) args << " " << a;
    SCOPED_TRACE(args);
    EXPECT_EQ(run(c.args), kExitUsage);
    EXPECT_NE(err_.str().find(c.named), std::string::npos) << err_.str();
    // Some cases name a good output ahead of the bad argument, such as s.json before a --png onto
    // a directory. Its absence shows that the whole command line is judged before an output is
    // made.
    EXPECT_FALSE(fs::exists(path("s.json")) || fs::exists(path("a.wav")) || fs::exists(path("b.wav")));
  }
  // A runaway value is cut short in the message.
  EXPECT_EQ(run({"--until", std::string(500, 'x')}), kExitUsage);
  // Less than half the 500 characters of the value, so the whole of it cannot be in the message.
  EXPECT_LT(err_.str().size(), 200u) << err_.str();
}

TEST_F(ReplayTest, BadKeyScriptsExitWithTwoAndNameTheLine) {
  const struct {
    const char* script;
    const char* message;
  } cases[] = {
      {"1 space\n# note\n2 jump\n", "line 3: unknown key 'jump'"},
      {"2 space\n1 space\n", "line 2: time '1' goes back"},
      {"1\n", "line 1: expected 'TIME KEY'"},
      {"1 a b\n", "line 1: expected 'TIME KEY'"},
      {"soon a\n", "line 1: TIME"},
      {"-1 a\n", "line 1: TIME"},
  };
  for (const auto& c : cases) {
    const std::string file = write("keys", c.script);
    EXPECT_EQ(run({"--keys", file}), kExitUsage) << c.script;
    EXPECT_NE(err_.str().find(c.message), std::string::npos) << err_.str();
  }
  // With "-" there is no file name to report, so the message has to say standard input.
  EXPECT_EQ(run({"--keys", "-"}, "1 space\n2 nokey\n"), kExitUsage);
  EXPECT_NE(err_.str().find("standard input line 2"), std::string::npos) << err_.str();
}

TEST_F(ReplayTest, HelpPrintsTheUsage) {
  EXPECT_EQ(run({"--help"}), kExitDone);
  EXPECT_NE(out_.str().find("--until SECONDS"), std::string::npos);
}

// "3" at the menu opens the options; "3" there raises SPEED from 15 to 16.
TEST_F(ReplayTest, MenuKeysReachTheOptionsScreen) {
  const std::string keys = write("keys", "# open the options, speed up\n20 3\n25 3\n");
  const std::string state = path("state.json"), later = path("later.json");
  // The state at 22 falls between the presses at 20 and 25: the first has reached the menu, while
  // the speed is still 15. The options name the end before 22, so the order of the requests need
  // not follow time.
  ASSERT_EQ(run({"--keys", keys, "--until", "30", "--state", "end=" + state, "--state", "22=" + later}), kExitDone)
      << err_.str();
  const std::string json = read(state);
  EXPECT_EQ(jsonField(json, "speedDiv"), "16");
  EXPECT_EQ(jsonField(json, "screenMode"), "\"Graphics640x480\"");
  EXPECT_EQ(jsonField(json, "time"), "30");
  EXPECT_EQ(jsonField(json, "ended"), "false");
  EXPECT_EQ(jsonField(read(later), "speedDiv"), "15");  // before the second key
  EXPECT_EQ(jsonField(read(later), "menuKey"), "\"3\"");
}

// "4" leaves through the farewell page: the run stops there, well before --until,
// and a WHEN beyond the end is taken from the final state.
TEST_F(ReplayTest, QuittingEndsTheRunOnTheFarewellPage) {
  const std::string keys = write("keys", "12 4\n");
  const std::string state = path("state.json"), picture = path("farewell.png");
  // Without --until the quit has to end the run. The picture asked for at 500 seconds comes from
  // the farewell page, reached before 20.
  ASSERT_EQ(run({"--keys", keys, "--state", "end=" + state, "--png", "500=" + picture}), kExitDone) << err_.str();
  const std::string json = read(state);
  EXPECT_EQ(jsonField(json, "ended"), "true");
  EXPECT_EQ(jsonField(json, "screenMode"), "\"Text80x25\"");
  EXPECT_LT(std::strtod(jsonField(json, "time").c_str(), nullptr), 20.0);
  const std::string png = read(picture);
  // Width and height fill bytes 16 to 23 of a PNG, so they may be read only from a longer file.
  ASSERT_GT(png.size(), 24u);
  EXPECT_EQ(bigEndian32(png, 16), 640u);
  // Twenty-five text rows in 400 lines make 16 lines a row, unlike the 480 lines of the graphics
  // screen.
  EXPECT_EQ(bigEndian32(png, 20), 400u);
}

// At time 0 the program has not yet run its start-up; the clock wraps at midnight.
TEST_F(ReplayTest, StatesAtStartAndAfterStartUp) {
  const std::string first = path("first.json"), last = path("last.json");
  ASSERT_EQ(run({"--until", "0.5", "--clock", "23:59:59.90", "--state", "end=" + last, "--state", "0=" + first}),
            kExitDone)
      << err_.str();
  const std::string start = read(first), end = read(last);
  EXPECT_EQ(jsonField(start, "time"), "0.000005");  // the first step boundary
  // Floats of this size lie 1/128 second apart, and 86399.8984375 is the nearest to 86399.9.
  EXPECT_EQ(jsonField(start, "clock"), "86399.8984375");  // 86399.9 as a float
  EXPECT_EQ(jsonField(start, "screenMode"), "\"Text\"");
  EXPECT_EQ(jsonField(start, "speedDiv"), "0");
  EXPECT_EQ(jsonField(start, "randomState"), "327680");
  // Half a second after 23:59:59.90 is 86400.4 seconds, which wraps to 0.4; the digits are that
  // float widened to a double.
  EXPECT_EQ(jsonField(end, "clock"), "0.4000000059604645");
  EXPECT_EQ(jsonField(end, "speedDiv"), "15");
  EXPECT_EQ(jsonField(end, "aimX"), "360");
  EXPECT_EQ(jsonField(end, "menuKey"), "\"\"");
  EXPECT_NE(jsonField(end, "speaker").find("\"musicMode\": \"foreground\""), std::string::npos);
}

// A picture, a state and the sound of a short run; the same bytes twice.
TEST_F(ReplayTest, OutputsAreWrittenAndDeterministic) {
  const std::string keys = write("keys", "0.5 shift\n");
  std::string png[2], state[2], wav[2];
  // Both runs share one process, so state left behind by the first would show up as a difference
  // in the second. The file names carry the run's number to keep the first run's outputs for the
  // comparison.
  for (int i = 0; i < 2; ++i) {
    const std::string n = std::to_string(i);
    ASSERT_EQ(run({"--keys=" + keys, "--until=4", "--png", "3=" + path("p" + n + ".png"), "--png",
                   "end=" + path("e" + n + ".png"), "--state", "end=" + path("s" + n + ".json"), "--wav",
                   path("w" + n + ".wav")}),
              kExitDone)
        << err_.str();
    png[i] = read(path("p" + n + ".png"));
    state[i] = read(path("s" + n + ".json"));
    wav[i] = read(path("w" + n + ".wav"));
  }
  EXPECT_EQ(png[0], png[1]);
  EXPECT_EQ(state[0], state[1]);
  EXPECT_EQ(wav[0], wav[1]);

  // The signature takes 8 bytes and the header chunk 25, which makes 33; the fields read below lie
  // within them.
  ASSERT_GT(png[0].size(), 33u);
  EXPECT_EQ(png[0].substr(1, 3), "PNG");
  EXPECT_EQ(bigEndian32(png[0], 16), 640u);
  EXPECT_EQ(bigEndian32(png[0], 20), 480u);
  EXPECT_EQ(png[0][24], 8);  // bit depth
  EXPECT_EQ(png[0][25], 2);  // RGB

  ASSERT_GE(wav[0].size(), 44u);
  EXPECT_EQ(wav[0].substr(0, 4), "RIFF");
  EXPECT_EQ(littleEndian32(wav[0], 24), 48000u);
  // Bytes 40 to 43 hold the length of the sound data, which starts at 44 and must fill the rest of
  // the file.
  const std::uint32_t dataBytes = littleEndian32(wav[0], 40);
  EXPECT_EQ(dataBytes, wav[0].size() - 44);
  // A sample takes two bytes, so four seconds at 48000 samples a second are 192000 samples. The 48
  // allowed either way are one millisecond.
  EXPECT_NEAR(dataBytes / 2.0, 4 * 48000.0, 48.0);  // the whole run, to the stop
}

TEST_F(ReplayTest, KeysFromStandardInput) {
  const std::string state = path("state.json");
  ASSERT_EQ(run({"--keys", "-", "--until", "30", "--state", "end=" + state}, "20 3\n25 3\n"), kExitDone) << err_.str();
  EXPECT_EQ(jsonField(read(state), "speedDiv"), "16");
}

// A missing directory counts as a failure of the run and not as a bad argument, unlike an output
// path that is itself a directory, which is refused with kExitUsage.
TEST_F(ReplayTest, AFileThatCannotBeWrittenIsAnInternalFailure) {
  EXPECT_EQ(run({"--until", "0.1", "--state", "end=" + path("no/such/dir/s.json")}), kExitFailure);
  EXPECT_NE(err_.str().find("--state"), std::string::npos) << err_.str();
}

TEST_F(ReplayTest, TheBuiltToolKeepsItsExitStatuses) {
  const std::string tool = VORTAKI_BINARY_DIR "/vortaki-replay";
  const std::string state = path("state.json");
  // The redirections are added at the end, so in a pipeline they apply to the tool, whose status
  // is also the one the shell returns. A shell that did not exit normally gives -1, which matches
  // none of the expected values.
  const auto status = [](const std::string& command) {
    const int raw = std::system((command + " >/dev/null 2>&1").c_str());
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  };
  EXPECT_EQ(status(tool + " --help"), 0);
  EXPECT_EQ(status(tool + " --frobnicate"), 2);
  EXPECT_EQ(status("printf '1 nokey\\n' | " + tool + " --keys -"), 2);
  EXPECT_EQ(status(tool + " --until 1 --keys - <&-"), 2);  // standard input closed
  EXPECT_EQ(status(tool + " --until 1 --keys - < /"), 2);  // a directory behind it
  EXPECT_EQ(status(tool + " --until 1 --state end=" + state), 0);
  EXPECT_EQ(jsonField(read(state), "time"), "1");
}

// A write cut short (here by a file-size limit, as on a full disk) leaves the
// old file as it was and no temporary behind, and says which file and why.
TEST_F(ReplayTest, AWriteCutShortKeepsTheOldFile) {
  const std::string keys = write("keys", "12 1\n13.5 space\n");  // some sound, a busy picture
  const struct {
    const char* option;
    const char* name;
    std::string value;
  } cases[] = {
      {"--png", "old.png", "end=" + path("old.png")},
      {"--state", "old.json", "end=" + path("old.json")},
      {"--wav", "old.wav", path("old.wav")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.option);
    const std::string old = write(c.name, "the old file");
    // Status and message come back as one string, so a single comparison checks both. The limit of
    // 512 bytes has to stay below the size of the three outputs, or the write would succeed.
    const std::string message = testing::runWithFileSizeLimit(512, [&] {
      const int status = run({"--keys", keys, "--until", "15", c.option, c.value});
      return std::to_string(status) + " " + err_.str();
    });
    EXPECT_EQ(message, "1 vortaki-replay: " + std::string(c.option) + ": " + old + ": cannot write: File too large\n");
    EXPECT_EQ(read(old), "the old file");
    // The two entries are the key script and the old file. Removing the old file after the check
    // keeps the count right for the next case.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 2) << "a temporary left behind";
    fs::remove(old);
  }
}

// The path with "/./x" shows that the check goes by the file meant and not by the spelling. Using
// the key script as an output is refused as well, before its text is touched.
TEST_F(ReplayTest, TwoOutputsOnOneFileAreABadArgument) {
  const std::string keys = write("keys", "1 space\n");
  const std::string x = path("x");
  const struct {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{"--png", "1=" + x, "--state", "1=" + x}, "--state: "},
      {{"--png", "1=" + x, "--png", "2=" + dir_.string() + "/./x"}, "is also the file of --png"},
      {{"--state", "end=" + x, "--wav", x}, "--wav: "},
      {{"--keys", keys, "--state", "end=" + keys}, "is also the file of --keys"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    EXPECT_EQ(run(c.args), kExitUsage);
    EXPECT_NE(err_.str().find(c.message), std::string::npos) << err_.str();
    EXPECT_FALSE(fs::exists(x));
    EXPECT_EQ(read(keys), "1 space\n");
  }
}

// The WAV is rendered as the run goes; it must hold the very samples of the
// whole log rendered at once, for a run stopped mid-tone and one that quits.
TEST_F(ReplayTest, TheStreamedSoundIsTheSoundOfTheWholeRun) {
  // Gathers the tone changes in the order they arrive, for renderSound to turn into samples in one
  // go.
  class Log : public SoundSink {
   public:
    void sound(std::uint64_t tick, int freqHz) override { changes.push_back({tick, freqHz}); }
    std::vector<ToneChange> changes;
  };
  const struct {
    const char* script;
    const char* until;
  } cases[] = {
      {"12 1\n13.5 space\n14.5 kp4\n14.52 kp4\n15 space\n", "16.37"},
      {"12 4\n", "900"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    const std::string keys = write("keys", c.script), wav = path("sound.wav");
    ASSERT_EQ(run({"--keys", keys, "--until", c.until, "--wav", wav}), kExitDone) << err_.str();

    Log log;
    ReplaySinks sinks;
    sinks.sound = &log;
    std::ifstream script(keys);
    // The second run has the same script and end but no file output. stoppedAt tells the renderer
    // how far the last tone or silence lasts; for the script that quits, that is well before the
    // 900 seconds asked for.
    const ReplayResult result = runProgram(parseOptions({"--until", c.until}), parseKeyScript(script, keys), sinks);
    const std::vector<std::int16_t> whole = renderSound(log.changes, result.stoppedAt);

    const std::string bytes = read(wav);
    // The sizes must agree before memcmp, which would otherwise read past the end of a shorter
    // file.
    ASSERT_EQ(bytes.size(), 44 + 2 * whole.size());
    EXPECT_EQ(littleEndian32(bytes, 40), 2 * whole.size());
    EXPECT_EQ(std::memcmp(bytes.data() + 44, whole.data(), 2 * whole.size()), 0);  // little-endian machine
  }
}

}  // namespace
}  // namespace vortaki::replay
