// The window under abuse: Alt+Enter pressed a hundred times or held down,
// then the close (SIGTERM, which SDL turns into the close button's quit);
// the window resized far past any screen from outside; and every way of
// ending it: SIGTERM, SIGINT and the close button.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "tests/support/close_button.h"
#include "tests/support/x_session.h"

namespace {

using namespace vortaki::testing;

class WindowFaults : public XSession {
 protected:
  void startGame(const std::vector<std::string>& args = {}, const std::string& sound = "/dev/null") {
    std::vector<std::string> command = {VORTAKI_BINARY_DIR "/vortaki"};
    command.insert(command.end(), args.begin(), args.end());
    startWindow(command, {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + sound});
    // Up and drawing: the title's first pictures.
    ASSERT_TRUE(waitFor([](const Picture& p) { return p.lit(0, 0, p.width, p.height) > 1000; }, 10s));
  }

  // The signal (0: the close button), and how long the game takes to end;
  // its status in `status`.
  std::chrono::milliseconds closeGame(int& status, int signal = SIGTERM) {
    const auto closed = SteadyClock::now();
    if (signal == 0)
      EXPECT_TRUE(pressCloseButton(display_, window_));
    else
      kill(game_, signal);
    status = waitExit(game_, 20000ms);
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now() - closed);
    if (status >= 0) game_ = -1;
    return took;
  }

  // "WIDTHxHEIGHT" of the window as the X server has it.
  std::string geometry() const {
    const std::string out = runCommand(onDisplay("xdotool getwindowgeometry " + window_));
    const std::size_t at = out.find("Geometry: ");
    return at == std::string::npos ? "" : out.substr(at + 10, out.find('\n', at) - at - 10);
  }
};

// Each press of Alt+Enter asks for a switch, and the switch waits for the
// refresh; repeats of a held key ask for none. So a storm of them never
// holds up the close, which ends the game within half a second.
TEST_F(WindowFaults, AStormOfAltEntersNeverHoldsUpTheClose) {
  std::string hundred;
  for (int i = 0; i < 100; ++i) hundred += " alt+Return";
  const struct {
    const char* name;
    std::string xdotool;
  } cases[] = {
      {"a hundred presses", "key --delay 0 --window WINDOW" + hundred},
      // Through the server's own keyboard, which repeats a held key 25 times a second.
      {"held down", "windowfocus --sync WINDOW keydown alt+Return sleep 2 keyup alt+Return"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    startGame();
    if (HasFatalFailure()) return;
    std::string command = c.xdotool;
    command.replace(command.find("WINDOW"), 6, window_);
    runCommand(onDisplay("xdotool " + command));
    int status = -1;
    const auto took = closeGame(status);
    EXPECT_EQ(status, 0);
    EXPECT_LT(took.count(), 500);
  }
}

// Resized to 30000 x 30000 from outside, the window is put back to the
// screen's size before anything is drawn at that size, and plays on.
TEST_F(WindowFaults, AWindowResizedFarPastTheScreenIsPutBack) {
  startGame();
  if (HasFatalFailure()) return;
  runCommand(onDisplay("xdotool windowsize " + window_ + " 30000 30000"));
  const auto until = SteadyClock::now() + 5s;
  while (geometry() != "1024x768" && SteadyClock::now() < until) std::this_thread::sleep_for(50ms);
  EXPECT_EQ(geometry(), "1024x768");
  // The title, centred in the window, part of which lies off the screen.
  EXPECT_TRUE(waitFor([](const Picture& p) { return p.lit(0, 0, p.width, p.height) > 1000; }, 5s));
  int status = -1;
  const auto took = closeGame(status);
  EXPECT_EQ(status, 0);
  EXPECT_LT(took.count(), 500);
}

// However the player ends the game, it ends within half a second with status
// 0, its sound device closed with it, and its recording whole, up to the line
// with the time it stopped.
// SIGHUP comes when the terminal the game was started from is closed.
TEST_F(WindowFaults, EndingSignalsAndTheCloseButtonEndTheGameAtOnce) {
  const struct {
    const char* name;
    int signal;
  } cases[] = {{"SIGTERM", SIGTERM}, {"SIGINT", SIGINT}, {"SIGHUP", SIGHUP}, {"SIGQUIT", SIGQUIT}, {"the close button", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string recording = home_ + "/game.keys", sound = home_ + "/sound.raw";
    std::filesystem::remove(sound);
    startGame({"--record", recording}, sound);
    if (HasFatalFailure()) return;
    // The sound device is running when the close comes.
    const auto until = SteadyClock::now() + 10s;
    while (std::filesystem::file_size(sound) == 0 && SteadyClock::now() < until) std::this_thread::sleep_for(50ms);
    key(65);  // space: the menu, and a press in the recording
    int status = -1;
    const auto took = closeGame(status, c.signal);
    EXPECT_EQ(status, 0);
    EXPECT_LT(took.count(), 500);
    EXPECT_GT(std::filesystem::file_size(sound), 0u);
    std::ifstream in(recording);
    const std::string recorded{std::istreambuf_iterator<char>(in), {}};
    EXPECT_EQ(recorded.rfind("# vortaki recording clock=", 0), 0u) << recorded;
    EXPECT_NE(recorded.find(" space\n"), std::string::npos) << recorded;
    const std::size_t last = recorded.rfind("\n# stopped at ");
    EXPECT_TRUE(last != std::string::npos && recorded.find('\n', last + 1) == recorded.size() - 1) << recorded;
  }
}

}  // namespace
