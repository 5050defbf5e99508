// A private X server (Xvfb) and the game in it, for tests that drive the real
// window as a player does: raw X keycodes in through xdotool, pictures out
// through xwd, processes started and waited for. Xvfb picks a free display
// itself (-displayfd), so tests in parallel never fight over one.
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

extern char** environ;

namespace vortaki::testing {

using namespace std::chrono_literals;
using SteadyClock = std::chrono::steady_clock;

inline bool haveTool(const char* name) {
  return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

// Starts `args` with the environment plus `extraEnv`; its standard output and
// error go to `outputFile` (or /dev/null). The process id, or -1.
inline pid_t spawnProcess(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv,
                          const std::string& outputFile = "/dev/null") {
  // extraEnv wins over a variable of the same name in ours.
  const auto overridden = [&](const std::string& entry) {
    const std::string name = entry.substr(0, entry.find('=') + 1);
    for (const std::string& e : extraEnv) {
      if (e.compare(0, name.size(), name) == 0) return true;
    }
    return false;
  };
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    if (!overridden(*e)) env.emplace_back(*e);
  }
  env.insert(env.end(), extraEnv.begin(), extraEnv.end());
  std::vector<char*> argv, envp;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = -1;
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// Waits up to `limit` for the process to end: its exit status, 128 + the
// signal that killed it, or -1 while it still runs.
inline int waitExit(pid_t pid, std::chrono::milliseconds limit) {
  const auto until = SteadyClock::now() + limit;
  do {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) {
      return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    std::this_thread::sleep_for(10ms);
  } while (SteadyClock::now() < until);
  return -1;
}

// Runs a shell command and returns what it printed.
inline std::string runCommand(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
    pclose(p);
  }
  return out;
}

struct Picture {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgb;
  std::uint32_t at(int x, int y) const {
    const std::uint8_t* p = &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
    return (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2];
  }
  // Pixels of the rectangle that are not black.
  int lit(int x0, int y0, int x1, int y1) const {
    int n = 0;
    for (int y = y0; y < y1 && y < height; ++y)
      for (int x = x0; x < x1 && x < width; ++x) n += at(x, y) != 0;
    return n;
  }
  int differences(const Picture& o, int x0, int y0, int x1, int y1) const {
    int n = 0;
    for (int y = y0; y < y1 && y < height && y < o.height; ++y)
      for (int x = x0; x < x1 && x < width && x < o.width; ++x) n += at(x, y) != o.at(x, y);
    return n;
  }
};

// A P6 picture as convert writes it (with the window's name as a comment).
inline Picture parsePpm(const std::string& data) {
  std::size_t pos = 2;
  const auto number = [&]() -> int {
    for (;;) {
      while (pos < data.size() && std::isspace(static_cast<unsigned char>(data[pos]))) ++pos;
      if (pos < data.size() && data[pos] == '#') {
        while (pos < data.size() && data[pos] != '\n') ++pos;
        continue;
      }
      break;
    }
    int v = 0;
    while (pos < data.size() && std::isdigit(static_cast<unsigned char>(data[pos]))) v = v * 10 + (data[pos++] - '0');
    return v;
  };
  if (data.compare(0, 2, "P6") != 0) return {};
  Picture pic;
  pic.width = number();
  pic.height = number();
  const int maxValue = number();
  ++pos;  // the one blank before the samples
  const std::size_t size = static_cast<std::size_t>(pic.width) * pic.height * 3;
  if (maxValue != 255 || data.size() < pos + size) return {};
  pic.rgb.assign(data.begin() + static_cast<std::ptrdiff_t>(pos), data.begin() + static_cast<std::ptrdiff_t>(pos + size));
  return pic;
}

// A private Xvfb for the fixture's lifetime. Tests skip where the X tools are missing.
class XSession : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* tool : {"Xvfb", "xdotool", "xwd", "convert"}) {
      if (!haveTool(tool)) GTEST_SKIP() << tool << " is missing";
    }
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    // Xvfb writes the display number it chose to this descriptor once it listens.
    const std::string fd = std::to_string(fds[1]);
    std::vector<std::string> args = {"Xvfb", "-displayfd", fd, "-screen", "0", screenSize(), "-nolisten", "tcp", "-noreset"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    if (posix_spawnp(&xvfb_, "Xvfb", &actions, nullptr, argv.data(), environ) != 0) xvfb_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    ASSERT_GT(xvfb_, 0);
    std::string number;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    ASSERT_FALSE(number.empty()) << "Xvfb did not start";
    display_ = ":" + number;
    // A home of the test's own: the game's settings and screenshots go there,
    // never to the player's.
    char home[] = "/tmp/vortaki-home-XXXXXX";
    ASSERT_NE(mkdtemp(home), nullptr);
    home_ = home;
  }

  void TearDown() override {
    for (pid_t* pid : {&game_, &xvfb_}) {
      if (*pid > 0) {
        kill(*pid, SIGKILL);
        waitpid(*pid, nullptr, 0);
        *pid = -1;
      }
    }
    std::error_code ignored;  // a temporary folder: nothing to do if it will not go
    if (!home_.empty()) std::filesystem::remove_all(home_, ignored);
  }

  // The X screen; a fixture may ask for another.
  virtual std::string screenSize() const { return "1024x768x24"; }

  // "DISPLAY=:N " before a shell command.
  std::string onDisplay(const std::string& command) const { return "DISPLAY=" + display_ + " " + command; }

  // Ends the game started last, if it still runs: a case never drives the
  // game a case before it left behind.
  void endGame() {
    if (game_ <= 0) return;
    kill(game_, SIGKILL);
    waitpid(game_, nullptr, 0);
    game_ = -1;
    window_.clear();
  }

  // The window named `windowName` of process `pid` (its _NET_WM_PID), waited
  // for up to 10 s: by its process, so never another game's window the X
  // server is still destroying; and asked again after an X error (a window
  // that went while xdotool looked at it). Empty when none came.
  std::string findWindow(pid_t pid, const std::string& windowName) const {
    const auto until = SteadyClock::now() + 10s;
    const std::string search = onDisplay("xdotool search --all --pid " + std::to_string(pid) + " --name '" +
                                         windowName + "' 2>/dev/null");
    while (SteadyClock::now() < until) {
      const std::string found = runCommand(search);
      const std::string first = found.substr(0, found.find('\n'));
      if (!first.empty() && first.find_first_not_of("0123456789") == std::string::npos) return first;
      std::this_thread::sleep_for(50ms);
    }
    return {};
  }

  // Starts the game (or another program) on this display and waits for its window.
  void startWindow(const std::vector<std::string>& args, std::vector<std::string> extraEnv = {},
                   const std::string& outputFile = "/dev/null", const std::string& windowName = "^VORTAKI$") {
    endGame();
    // The test's own settings and pictures, unless the test names others.
    for (const std::string& folder : {"XDG_CONFIG_HOME=" + home_ + "/config", "XDG_PICTURES_DIR=" + home_ + "/pictures"}) {
      const std::string name = folder.substr(0, folder.find('=') + 1);
      bool named = false;
      for (const std::string& e : extraEnv) named = named || e.compare(0, name.size(), name) == 0;
      if (!named) extraEnv.push_back(folder);
    }
    extraEnv.push_back("DISPLAY=" + display_);
    game_ = spawnProcess(args, extraEnv, outputFile);
    ASSERT_GT(game_, 0);
    window_ = findWindow(game_, windowName);
    ASSERT_FALSE(window_.empty()) << "no window";
  }

  Picture capture() const {
    return parsePpm(runCommand(onDisplay("xwd -silent -id " + window_ + " 2>/dev/null | convert xwd:- ppm:-")));
  }

  // The first picture within `limit` that passes `test`.
  bool waitFor(const std::function<bool(const Picture&)>& test, std::chrono::seconds limit, Picture* out = nullptr) const {
    const auto until = SteadyClock::now() + limit;
    while (SteadyClock::now() < until) {
      Picture p = capture();
      if (p.width > 0 && test(p)) {
        if (out != nullptr) *out = std::move(p);
        return true;
      }
      std::this_thread::sleep_for(100ms);
    }
    return false;
  }

  // Presses and releases a raw X keycode `times` times (xdotool's key names
  // would toggle Num Lock behind our back for the keypad).
  void key(int keycode, int times = 1) const {
    for (int i = 0; i < times; ++i) {
      runCommand(onDisplay("xdotool key --window " + window_ + " " + std::to_string(keycode)));
      std::this_thread::sleep_for(60ms);
    }
  }

  std::string display_, window_;
  std::string home_;  // the game's XDG_CONFIG_HOME is home_/config, its pictures home_/pictures
  pid_t xvfb_ = -1, game_ = -1;
};

}  // namespace vortaki::testing
