// A game played in the real window (Xvfb, real X key events) and recorded,
// then replayed by vortaki-replay and shown again by vortaki --play: all
// three reach the same state, byte for byte. The window's own state at its
// end comes from a hook for tests, VORTAKI_STATE_AT_EXIT.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <X11/Xlib.h>

#include "tests/support/x_session.h"

namespace {

using namespace vortaki::testing;
namespace fs = std::filesystem;

// X keycodes of the server's default keymap.
constexpr int kKey1 = 10, kKey3 = 12, kKey4 = 13, kKey5 = 14, kTab = 23, kKeypad4 = 83, kKeypad6 = 85, kSpace = 65, kPause = 127;

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeFile(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// The "time" of a state JSON, as written.
std::string timeOf(const std::string& json) {
  const std::size_t at = json.find("\"time\": ");
  if (at == std::string::npos) return "";
  const std::size_t end = json.find(',', at);
  return json.substr(at + 8, end - at - 8);
}

class RecordingInXvfb : public XSession {
 protected:
  void SetUp() override {
    XSession::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    dir_ = fs::path(::testing::TempDir()) / ("vortaki-recording-" + std::to_string(getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    XSession::TearDown();
    if (!dir_.empty()) fs::remove_all(dir_);
  }

  // The game with the real audio path (SDL's disk driver) and its settings and recordings in dir_.
  void startGame(std::vector<std::string> args, const fs::path& stateAtExit, const fs::path& output = "/dev/null",
                 std::vector<std::string> env = {}) {
    args.insert(args.begin(), VORTAKI_BINARY_DIR "/vortaki");
    // These unless `env` names them.
    const std::vector<std::string> ours = {
        "SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + (dir_ / "sound.raw").string(),
        "XDG_CONFIG_HOME=" + (dir_ / "config").string(), "XDG_STATE_HOME=" + (dir_ / "state").string(),
        "VORTAKI_STATE_AT_EXIT=" + stateAtExit.string()};
    for (const std::string& e : ours) {
      const std::string name = e.substr(0, e.find('=') + 1);
      if (std::none_of(env.begin(), env.end(), [&](const std::string& mine) { return mine.starts_with(name); })) {
        env.push_back(e);
      }
    }
    startWindow(args, env, output);
  }

  void chord(const std::string& keys) const {
    runCommand(onDisplay("xdotool key --window " + window_ + " " + keys));
    std::this_thread::sleep_for(100ms);
  }

  // Closes the window (SIGTERM: SDL's quit event) and waits for the game to end.
  void closeGame() {
    kill(game_, SIGTERM);
    EXPECT_EQ(waitExit(game_, 10'000ms), 0);
    game_ = -1;
  }

  // vortaki-replay's state at the end of `keys` replayed up to `until` (empty:
  // as the script says); its exit status in `status`.
  std::string replayState(const fs::path& keys, const std::string& until, int& status) {
    const fs::path out = dir_ / "replayed.json";
    fs::remove(out);
    const std::string untilOption = until.empty() ? "" : " --until " + until;
    status = std::system((std::string(VORTAKI_BINARY_DIR "/vortaki-replay") + " --keys " + keys.string() + untilOption +
                          " --state end=" + out.string() + " 2>" + (dir_ / "replay.err").string())
                             .c_str());
    status = WEXITSTATUS(status);
    return readFile(out);
  }

  bool waitForTitle(const std::string& title, std::chrono::seconds limit) const {
    for (const auto until = SteadyClock::now() + limit; SteadyClock::now() < until; std::this_thread::sleep_for(50ms)) {
      if (runCommand(onDisplay("xdotool getwindowname " + window_)) == title + "\n") return true;
    }
    return false;
  }

  static bool menuShown(const Picture& p) { return p.lit(218, 66, 412, 96) > 1000 && p.lit(250, 140, 340, 160) > 50; }
  static bool playShown(const Picture& p) { return p.lit(220, 430, 500, 480) > 20 && p.lit(40, 80, 180, 200) > 50; }

  fs::path dir_;
  std::error_code ec_;
};

TEST_F(RecordingInXvfb, AGameRecordedInTheWindowReplaysAndPlaysBackToTheSameState) {
  const fs::path recording = dir_ / "game.keys";
  const fs::path windowState = dir_ / "window.json";
  startGame({"--record", recording.string()}, windowState);
  Picture menu;
  ASSERT_TRUE(waitFor(menuShown, 40s, &menu)) << "no menu";
  // The options: FX off, SPEED up, back to the menu.
  key(kKey3);
  ASSERT_TRUE(waitFor([&](const Picture& p) { return p.differences(menu, 200, 120, 440, 300) > 500; }, 20s))
      << "\"3\" did not open the options page";
  key(kKey1);
  key(kKey3);
  std::this_thread::sleep_for(500ms);
  key(kKey5);
  ASSERT_TRUE(waitFor(menuShown, 30s)) << "\"5\" did not go back to the menu";
  // A game: aim, shoot, pause a while, aim and shoot again.
  key(kKey1);
  ASSERT_TRUE(waitFor(playShown, 20s)) << "no play screen";
  std::this_thread::sleep_for(1500ms);
  key(kKeypad6, 3);
  key(kKeypad4);
  key(kSpace);
  std::this_thread::sleep_for(1500ms);
  key(kPause);
  std::this_thread::sleep_for(800ms);
  key(kPause);
  key(kKeypad6, 2);
  key(kSpace);
  std::this_thread::sleep_for(1500ms);
  closeGame();

  const std::string recorded = readFile(recording);
  ASSERT_EQ(recorded.rfind("# vortaki recording clock=", 0), 0u) << recorded;
  EXPECT_NE(recorded.find(" kp6\n"), std::string::npos) << recorded;
  EXPECT_NE(recorded.find(" space\n"), std::string::npos) << recorded;
  const std::string inWindow = readFile(windowState);
  const std::string end = timeOf(inWindow);
  ASSERT_FALSE(end.empty()) << "no state from the window";
  EXPECT_TRUE(recorded.ends_with("\n# stopped at " + end + "\n")) << recorded;

  // The recording alone: its clock and its stop come from the file.
  int status = -1;
  EXPECT_EQ(replayState(recording, "", status), inWindow) << recorded;
  EXPECT_EQ(status, 0) << readFile(dir_ / "replay.err");

  // Cut off in its last press (the window closed while it was written): it
  // replays as the recording without that line.
  std::string presses = recorded.substr(0, recorded.rfind("# stopped at "));
  const std::string whole = presses.substr(0, presses.rfind('\n', presses.size() - 2) + 1);
  const std::string cutOff = presses.substr(0, presses.size() - 3);
  writeFile(dir_ / "whole.keys", whole);
  writeFile(dir_ / "cut.keys", cutOff);
  const std::string fromWhole = replayState(dir_ / "whole.keys", end, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(replayState(dir_ / "cut.keys", end, status), fromWhole);
  EXPECT_EQ(status, 0) << readFile(dir_ / "replay.err");
  EXPECT_NE(fromWhole, inWindow) << "the last press made no difference: the cut went untested";

  // Shown again in the window, fast (Tab held): the show ends by itself
  // where the game was stopped, in the window's own state. The game's keys
  // pressed meanwhile ("4" would quit from the menu) are not taken.
  const fs::path playedState = dir_ / "played.json";
  startGame({"--play", recording.string()}, playedState);
  key(kKey4);
  key(kKeypad6, 2);
  key(kSpace);
  runCommand(onDisplay("xdotool keydown --window " + window_ + " " + std::to_string(kTab)));
  EXPECT_EQ(waitExit(game_, 30'000ms), 0);
  game_ = -1;
  runCommand(onDisplay("xdotool keyup " + std::to_string(kTab)));  // the server holds it down otherwise
  EXPECT_EQ(readFile(playedState), inWindow);

  // Pause holds a show, Tab held included; Esc ends it early, in the state
  // the replay tool gives for that time.
  startGame({"--play", recording.string()}, playedState);
  std::this_thread::sleep_for(2s);
  key(kPause);
  ASSERT_TRUE(waitForTitle("VORTAKI (paused)", 5s));
  runCommand(onDisplay("xdotool keydown --window " + window_ + " " + std::to_string(kTab)));
  std::this_thread::sleep_for(300ms);
  const Picture paused = capture();
  std::this_thread::sleep_for(2s);
  EXPECT_EQ(capture().differences(paused, 0, 0, 640, 480), 0) << "the paused show went on";
  EXPECT_EQ(waitExit(game_, 0ms), -1) << "Tab held ran the paused show to its end";
  runCommand(onDisplay("xdotool keyup " + std::to_string(kTab)));
  runCommand(onDisplay("xdotool key --window " + window_ + " Escape"));
  EXPECT_EQ(waitExit(game_, 10'000ms), 0);
  game_ = -1;
  const std::string early = readFile(playedState);
  const std::string sound = readFile(dir_ / "sound.raw");
  EXPECT_NE(sound.find_first_not_of('\0'), std::string::npos) << "the show was silent";
  ASSERT_FALSE(timeOf(early).empty());
  EXPECT_LT(std::stod(timeOf(early)), std::stod(end));
  EXPECT_EQ(replayState(recording, timeOf(early), status), early);
}

// Alt+S in a recorded game: the file is the one the replay tool writes for
// the same moment, byte for byte. A pause and then the close pick the moment:
// the recording stops where the paused game stood.
TEST_F(RecordingInXvfb, AltSWritesTheReplayToolsPictureOfTheSameMoment) {
  // The screenshot Alt+S writes into `pictures`, and the one line saying where.
  const auto screenshot = [&](const fs::path& pictures, const fs::path& output) {
    chord("alt+s");
    fs::path shot;
    for (int i = 0; i < 100 && shot.empty(); ++i) {
      std::this_thread::sleep_for(100ms);
      // Not the temporary (".vortaki-...") it is written into first.
      for (const auto& e : fs::directory_iterator(pictures, ec_)) {
        if (e.path().filename().string().starts_with("vortaki-")) shot = e.path();
      }
    }
    if (shot.empty()) return shot;
    const std::string name = shot.filename().string();
    EXPECT_TRUE(name.size() == 27 && name[16] == '-' && name.ends_with(".png")) << name;
    EXPECT_NE(readFile(output).find("vortaki: screenshot saved as " + shot.string() + "\n"), std::string::npos)
        << readFile(output);
    const fs::path kept = dir_ / name;
    fs::rename(shot, kept);
    return kept;
  };
  const auto replayed = [&](const fs::path& keys) {
    const fs::path png = dir_ / "replayed.png";
    fs::remove(png);
    const int status = std::system((std::string(VORTAKI_BINARY_DIR "/vortaki-replay") + " --keys " + keys.string() +
                                   " --png end=" + png.string() + " 2>/dev/null")
                                      .c_str());
    EXPECT_EQ(status, 0) << "the replay tool failed on " << keys;
    return readFile(png);
  };
  const auto size = [](const fs::path& png) {
    const Picture p = parsePpm(runCommand("convert '" + png.string() + "' ppm:-"));
    return std::to_string(p.width) + "x" + std::to_string(p.height);
  };

  // In play, aimed, paused.
  const fs::path played = dir_ / "played.keys", output = dir_ / "output.txt";
  startGame({"--record", played.string()}, dir_ / "state.json", output);
  ASSERT_TRUE(waitFor(menuShown, 40s)) << "no menu";
  key(kKey1);
  ASSERT_TRUE(waitFor(playShown, 20s)) << "no play screen";
  std::this_thread::sleep_for(1500ms);
  key(kKeypad6, 3);
  std::this_thread::sleep_for(500ms);
  chord("alt+p");
  ASSERT_TRUE(waitForTitle("VORTAKI (paused)", 5s));
  std::this_thread::sleep_for(500ms);  // the paused machine's last picture in the window
  const fs::path inPlay = screenshot(fs::path(home_) / "pictures", output);
  ASSERT_FALSE(inPlay.empty()) << "no screenshot";
  closeGame();
  EXPECT_EQ(size(inPlay), "640x480");
  EXPECT_TRUE(readFile(inPlay) == replayed(played)) << "not the replay's picture of the moment";

  // The farewell page: 640 x 400; without XDG_PICTURES_DIR into ~/Pictures.
  const fs::path left = dir_ / "left.keys";
  startGame({"--record", left.string()}, dir_ / "state.json", output, {"XDG_PICTURES_DIR=", "HOME=" + dir_.string()});
  ASSERT_TRUE(waitFor(menuShown, 40s)) << "no menu";
  key(kKey4);
  ASSERT_TRUE(waitFor([](const Picture& p) { return p.lit(0, 0, 640, 480) > 200 && p.lit(218, 66, 412, 96) < 1000; }, 10s))
      << "no farewell page";
  std::this_thread::sleep_for(300ms);
  const fs::path farewell = screenshot(dir_ / "Pictures", output);
  ASSERT_FALSE(farewell.empty()) << "no screenshot of the farewell page";
  key(kKey1);
  EXPECT_EQ(waitExit(game_, 10'000ms), 0);
  game_ = -1;
  EXPECT_EQ(size(farewell), "640x400");
  EXPECT_TRUE(readFile(farewell) == replayed(left)) << "not the replay's farewell page";
}

// Local time as a recording's name has it.
std::string stamp(std::time_t when) {
  std::tm local{};
  localtime_r(&when, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
  return text;
}

// With record = yes, and a game that is killed (a crash) after two presses:
// both are in its recording, named by the time it started.
TEST_F(RecordingInXvfb, RecordYesKeepsTheLastFiftyGamesAndACrashLosesNoPress) {
  const fs::path recordings = dir_ / "state" / "vortaki" / "recordings";
  fs::create_directories(recordings);
  fs::create_directories(dir_ / "config" / "vortaki");
  writeFile(dir_ / "config" / "vortaki" / "vortaki.ini", "record = yes\n");
  for (int i = 0; i < 50; ++i) writeFile(recordings / ("2020010" + std::to_string(i / 10) + "-1200" + std::to_string(10 + i) + ".keys"), "");
  writeFile(recordings / "notes.txt", "mine");
  const std::string before = stamp(std::time(nullptr));
  startGame({}, dir_ / "state.json");
  const std::string after = stamp(std::time(nullptr));
  ASSERT_TRUE(waitFor(menuShown, 40s)) << "no menu";
  key(kKey3);  // the options
  std::this_thread::sleep_for(700ms);
  key(kKey1);  // FX off
  std::this_thread::sleep_for(700ms);
  kill(game_, SIGKILL);
  EXPECT_EQ(waitExit(game_, 10'000ms), 128 + SIGKILL);
  game_ = -1;
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(recordings)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  ASSERT_EQ(names.size(), 51u);
  EXPECT_EQ(names.front(), "20200100-120011.keys") << "the oldest went";
  EXPECT_EQ(names.back(), "notes.txt") << "a file of the player's own stays";
  const std::string newest = names[names.size() - 2];
  EXPECT_TRUE(newest >= before + ".keys" && newest <= after + ".keys") << newest << " for a start in " << before << ".." << after;
  const std::string recorded = readFile(recordings / newest);
  EXPECT_EQ(recorded.rfind("# vortaki recording clock=", 0), 0u) << recorded;
  const std::size_t three = recorded.find(" 3\n");
  EXPECT_NE(three, std::string::npos) << recorded;
  EXPECT_NE(recorded.find(" 1\n", three), std::string::npos) << recorded;
}

TEST_F(RecordingInXvfb, RecordYesWithoutXdgStateHomeKeepsGamesUnderHome) {
  fs::create_directories(dir_ / "config" / "vortaki");
  writeFile(dir_ / "config" / "vortaki" / "vortaki.ini", "record = yes\n");
  startGame({}, dir_ / "state.json", "/dev/null", {"XDG_STATE_HOME=", "HOME=" + (dir_ / "home").string()});
  closeGame();
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir_ / "home" / ".local" / "state" / "vortaki" / "recordings", ec_)) {
    names.push_back(e.path().filename().string());
  }
  ASSERT_EQ(names.size(), 1u);
  EXPECT_TRUE(names[0].size() == 20 && names[0].ends_with(".keys")) << names[0];
}

TEST(PlayARecording, AScriptThatDoesNotParseGetsTheReplayToolsMessageAndStatusTwo) {
  const fs::path bad = fs::path(::testing::TempDir()) / "vortaki-bad.keys";
  writeFile(bad, "1 a\n2 nosuchkey\n");
  const std::string out = runCommand(std::string(VORTAKI_BINARY_DIR "/vortaki") + " --play " + bad.string() +
                                     " 2>&1; echo status=$?");
  EXPECT_NE(out.find(bad.string() + " line 2: unknown key 'nosuchkey'"), std::string::npos) << out;
  EXPECT_NE(out.find("status=2"), std::string::npos) << out;
  fs::remove(bad);
}

}  // namespace

// --record onto a path that cannot be made, or --play of a file that cannot be
// read: one line naming the file and why, status 2, and no window ever made
// (the X server tells every window made on its screen).
TEST_F(RecordingInXvfb, AFileThatCannotBeUsedEndsTheGameBeforeAnyWindowExists) {
  Display* x = XOpenDisplay(display_.c_str());
  ASSERT_NE(x, nullptr);
  XSelectInput(x, DefaultRootWindow(x), SubstructureNotifyMask);
  XSync(x, False);
  const fs::path missing = dir_ / "missing" / "game.keys";
  const struct {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"--record", missing.string()}, "vortaki: --record: cannot record into " + missing.string() + ": cannot create a file beside it: No such file or directory\n"},
      {{"--record", dir_.string()}, "vortaki: --record: cannot record into " + dir_.string() + ": Is a directory\n"},
      {{"--play", missing.string()}, "vortaki: --play: cannot read " + missing.string() + ": No such file or directory\n"},
      {{"--play", dir_.string()}, "vortaki: --play: cannot read " + dir_.string() + ": Is a directory\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args[1]);
    std::vector<std::string> args = c.args;
    args.insert(args.begin(), VORTAKI_BINARY_DIR "/vortaki");
    const fs::path output = dir_ / "output.txt";
    const pid_t game = spawnProcess(args, {"DISPLAY=" + display_, "SDL_AUDIODRIVER=dummy",
                                           "XDG_CONFIG_HOME=" + (dir_ / "config").string()},
                                    output.string());
    ASSERT_GT(game, 0);
    EXPECT_EQ(waitExit(game, 10'000ms), 2);
    EXPECT_EQ(readFile(output), c.message);
  }
  XSync(x, False);
  int made = 0;
  while (XPending(x) > 0) {
    XEvent event;
    XNextEvent(x, &event);
    made += event.type == CreateNotify;
  }
  XCloseDisplay(x);
  EXPECT_EQ(made, 0) << "a window was made";
  EXPECT_FALSE(fs::exists(missing.parent_path())) << "the missing folder was made";
}
