// The window under abuse: Alt+Enter pressed a hundred times or held down,
// then the close (SIGTERM, which SDL turns into the close button's quit);
// and the window resized far past any screen from outside.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <string>
#include <thread>

#include "tests/support/x_session.h"

namespace {

using namespace vortaki::testing;

class WindowFaults : public XSession {
 protected:
  void startGame() {
    startWindow({VORTAKI_BINARY_DIR "/vortaki"}, {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=/dev/null"});
    // Up and drawing: the title's first pictures.
    ASSERT_TRUE(waitFor([](const Picture& p) { return p.lit(0, 0, p.width, p.height) > 1000; }, 10s));
  }

  // SIGTERM, and how long the game takes to end; its status in `status`.
  std::chrono::milliseconds closeGame(int& status) {
    const auto closed = SteadyClock::now();
    kill(game_, SIGTERM);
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

}  // namespace
