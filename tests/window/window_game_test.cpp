// The vortaki binary in a real X server (Xvfb): what the player sees and
// hears. Keys go in as raw X keycodes, pictures come out through xwd, the
// sound through SDL's disk driver. Skipped where Xvfb or the tools are missing.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

// Runs the game as a child process inside its own X server and judges it from outside by pixels,
// exit status and recorded sound. SetUp claims a free display and a temporary sound file.
// startGame launches the binary and stores its window id, which key, capture and waitFor then use,
// so it has to come before them. Tests usually wait for a picture that meets a condition, press
// keys and compare later pictures with it. TearDown ends the children still recorded, so a test
// that has already collected the game sets game_ back to -1.
extern char** environ;

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// X keycodes of the server's default keymap.
constexpr int kKey1 = 10, kKey3 = 12, kKey4 = 13, kKey5 = 14, kKeypad6 = 85, kRight = 114;

// "command -v" is built into the shell that system() starts, so a zero status means the tool is on
// the PATH.
bool haveTool(const char* name) {
  return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

pid_t spawn(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv) {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) env.emplace_back(*e);
  env.insert(env.end(), extraEnv.begin(), extraEnv.end());
  // argv and envp only borrow the text of args and env, so env is filled completely first: growing
  // it afterwards could move the strings and leave the pointers dangling.
  std::vector<char*> argv, envp;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  // posix_spawnp returns an error number instead of setting errno; a failed start becomes pid -1,
  // which the callers check with "> 0".
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// Waits up to `limit` for the process to end; its exit status, or -1.
int waitExit(pid_t pid, std::chrono::milliseconds limit) {
  const auto until = Clock::now() + limit;
  while (Clock::now() < until) {
    int status = 0;
    // A child killed by a signal gives 128, so it can't pass for a clean exit with 0. Success also
    // reaps the child, after which its pid must not be used again.
    if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
    std::this_thread::sleep_for(20ms);
  }
  return -1;
}

// Collects the command's standard output and drops its exit status, so callers recognise a failure
// by empty or unusable output.
std::string run(const std::string& command) {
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
    // Three bytes per pixel, row by row: in a picture 640 wide, (2, 1) starts at byte (640 + 2) *
    // 3 = 1926. Nothing is range-checked, so x and y must lie inside the picture.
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
  // Counts only the area both pictures share, so a difference in size alone adds nothing.
  int differences(const Picture& o, int x0, int y0, int x1, int y1) const {
    int n = 0;
    for (int y = y0; y < y1 && y < height && y < o.height; ++y)
      for (int x = x0; x < x1 && x < width && x < o.width; ++x) n += at(x, y) != o.at(x, y);
    return n;
  }
};

// A P6 picture as convert writes it (with the window's name as a comment).
Picture parsePpm(const std::string& data) {
  std::size_t pos = 2;
  // Reads the next decimal header field, stepping over blanks and whole "#" lines before it; at
  // the end of the data it gives 0.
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
  // Exactly one byte is skipped, because the first sample may itself have the value of a blank.
  ++pos;  // the one blank before the samples
  const std::size_t size = static_cast<std::size_t>(pic.width) * pic.height * 3;
  // Other sample depths and truncated data give an empty picture of width 0, which waitFor takes
  // as "not yet" and tries again.
  if (maxValue != 255 || data.size() < pos + size) return {};
  pic.rgb.assign(data.begin() + static_cast<std::ptrdiff_t>(pos), data.begin() + static_cast<std::ptrdiff_t>(pos + size));
  return pic;
}

class GameInXvfb : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* tool : {"Xvfb", "xdotool", "xwd", "convert"}) {
      if (!haveTool(tool)) GTEST_SKIP() << tool << " is missing";
    }
    // Looks from display 70 to 129 for a number with neither a socket nor a lock file; the loop
    // stops once display_ is set.
    for (int n = 70; n < 130 && display_.empty(); ++n) {
      struct stat st;
      const std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
      const std::string lock = "/tmp/.X" + std::to_string(n) + "-lock";
      if (stat(socket.c_str(), &st) != 0 && stat(lock.c_str(), &st) != 0) {
        display_ = ":" + std::to_string(n);
        socket_ = socket;
      }
    }
    ASSERT_FALSE(display_.empty());
    xvfb_ = spawn({"Xvfb", display_, "-screen", "0", "1024x768x24", "-nolisten", "tcp", "-noreset"}, {});
    ASSERT_GT(xvfb_, 0);
    // The server runs on its own, so its socket file appearing is the sign that clients may
    // connect.
    const auto until = Clock::now() + 10s;
    struct stat st;
    while (stat(socket_.c_str(), &st) != 0 && Clock::now() < until) std::this_thread::sleep_for(20ms);
    ASSERT_EQ(stat(socket_.c_str(), &st), 0) << "Xvfb did not start";
    // mkstemp writes the unique name over the X's, hence a writable array. Only the name is
    // needed, so the descriptor is closed at once.
    char name[] = "/tmp/vortaki-sound-XXXXXX";
    const int fd = mkstemp(name);
    ASSERT_GE(fd, 0);
    close(fd);
    soundFile_ = name;
  }

  // Runs even when SetUp skipped or failed halfway, so each resource is checked first. The game
  // goes before the server it draws on, and each waitpid collects the child so that no zombie
  // stays behind.
  void TearDown() override {
    if (game_ > 0) {
      kill(game_, SIGKILL);
      waitpid(game_, nullptr, 0);
    }
    if (xvfb_ > 0) {
      kill(xvfb_, SIGTERM);
      waitpid(xvfb_, nullptr, 0);
    }
    if (!soundFile_.empty()) std::remove(soundFile_.c_str());
  }

  void startGame() {
    game_ = spawn({VORTAKI_BINARY_DIR "/vortaki"},
                  {"DISPLAY=" + display_, "SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + soundFile_});
    ASSERT_GT(game_, 0);
    // --sync blocks until a matching window exists and timeout bounds that to 10 seconds; without
    // a window the output is empty and the assertion below fails.
    window_ = run("DISPLAY=" + display_ + " timeout 10 xdotool search --sync --name '^VORTAKI$' | head -1");
    while (!window_.empty() && (window_.back() == '\n')) window_.pop_back();
    ASSERT_FALSE(window_.empty()) << "no window";
  }

  Picture capture() {
    return parsePpm(run("DISPLAY=" + display_ + " xwd -silent -id " + window_ + " 2>/dev/null | convert xwd:- ppm:-"));
  }

  // The first picture within `limit` that passes `test`.
  bool waitFor(const std::function<bool(const Picture&)>& test, std::chrono::seconds limit, Picture* out = nullptr) {
    const auto until = Clock::now() + limit;
    while (Clock::now() < until) {
      Picture p = capture();
      // The width check keeps failed captures away from the test, which may read pixels without
      // checking bounds.
      if (p.width > 0 && test(p)) {
        if (out != nullptr) *out = std::move(p);
        return true;
      }
      std::this_thread::sleep_for(100ms);
    }
    return false;
  }

  // The pause after each press spaces out repeats and gives the game time to act before the next
  // step.
  void key(int keycode, int times = 1) {
    for (int i = 0; i < times; ++i) {
      run("DISPLAY=" + display_ + " xdotool key --window " + window_ + " " + std::to_string(keycode));
      std::this_thread::sleep_for(60ms);
    }
  }

  // The menu is up: the logo stands in place and "1)- PLAY." is printed.
  static bool menuShown(const Picture& p) { return p.lit(218, 66, 412, 96) > 1000 && p.lit(250, 140, 340, 160) > 50; }

  std::string display_, socket_, soundFile_, window_;
  pid_t xvfb_ = -1, game_ = -1;
};

TEST_F(GameInXvfb, TitleOptionsAndFarewellAsThePlayerSeesAndHearsThem) {
  startGame();
  // The title's tiled background: the tile frames left of the panel.
  Picture title;
  ASSERT_TRUE(waitFor([](const Picture& p) { return p.width == 640 && p.height == 480 && p.lit(1, 0, 200, 460) > 20000; },
                      5s, &title));
  // The panel area is 240 x 400 = 96000 pixels, so the credits may light about 3 percent of it.
  EXPECT_LT(title.lit(200, 40, 440, 440), 3000) << "the centre panel is black but for the credits";
  EXPECT_EQ(title.at(0, 100), 0u) << "column 0 stays black";

  Picture menu;
  ASSERT_TRUE(waitFor(menuShown, 30s, &menu)) << "no menu";
  key(kKey3);
  Picture options;
  // The menu picture is the reference: over 500 of the 240 x 180 pixels must change before the
  // options page counts as open.
  ASSERT_TRUE(waitFor([&](const Picture& p) { return p.differences(menu, 200, 120, 440, 300) > 500; }, 10s, &options))
      << "\"3\" did not open the options page";
  key(kKey5);
  ASSERT_TRUE(waitFor(menuShown, 30s)) << "\"5\" did not go back to the title";

  key(kKey4);
  // The farewell page: 80 x 25 text, light grey on black, 640 x 400.
  Picture farewell;
  ASSERT_TRUE(waitFor([](const Picture& p) { return p.lit(0, 0, 640, 400) > 200; }, 10s, &farewell));
  ASSERT_GE(farewell.height, 400);
  // The 400 text rows are centred in the captured height: at 480 the scan covers rows 40 to 439.
  // The assertion above keeps top from going negative.
  const int top = (farewell.height - 400) / 2;
  int grey = 0, other = 0;
  for (int y = top; y < top + 400; ++y) {
    for (int x = 0; x < 640; ++x) {
      const std::uint32_t c = farewell.at(x, y);
      if (c == 0xAAAAAAu) ++grey;
      else if (c != 0) ++other;
    }
  }
  EXPECT_GT(grey, 200);
  EXPECT_EQ(other, 0);
  std::this_thread::sleep_for(500ms);
  EXPECT_EQ(waitExit(game_, 0ms), -1) << "the farewell page stays until a key";
  key(kKey1);
  EXPECT_EQ(waitExit(game_, 5000ms), 0);
  // The game is already reaped, so its pid could belong to another process by the time TearDown
  // would signal it.
  game_ = -1;

  // The first note of the intro tune is B in octave 0: 123 Hz.
  std::ifstream in(soundFile_, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::int16_t> samples(bytes.size() / 2);
  std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
  // Skips the leading silence up to the first sample with an amplitude of at least 1000.
  std::size_t first = 0;
  while (first < samples.size() && std::abs(samples[first]) < 1000) ++first;
  const std::size_t window = 7200;  // 0.15 s at 48 kHz, inside the note
  ASSERT_GT(samples.size(), first + 1000 + window) << "no sound recorded";
  int crossings = 0;
  // Starting 1000 samples later, about 21 ms at 48 kHz, passes the note's onset and keeps
  // samples[i - 1] in range.
  for (std::size_t i = first + 1000; i < first + 1000 + window; ++i) {
    crossings += (samples[i - 1] < 0) != (samples[i] < 0);
  }
  // Each cycle crosses zero twice. At 123 Hz that makes about 37 crossings in 0.15 s, and 37 / 2 /
  // 0.15 = 123.3. One crossing more or less shifts the result by 3.3 Hz, so the tolerance of 8
  // absorbs two.
  const double hz = crossings / 2.0 / 0.15;
  EXPECT_NEAR(hz, 123.0, 8.0);
}

TEST_F(GameInXvfb, KeypadSixMovesTheCannonAndTheArrowDoesNotAndClosingEndsAtOnce) {
  startGame();
  ASSERT_TRUE(waitFor(menuShown, 40s)) << "no menu";
  key(kKey1);
  // The play screen: the playfield's frame and the cannon under it.
  Picture before;
  ASSERT_TRUE(waitFor([](const Picture& p) { return p.lit(220, 430, 500, 480) > 20 && p.lit(40, 80, 180, 200) > 50; },
                      20s, &before));
  std::this_thread::sleep_for(1500ms);
  // The picture that met the condition may show a screen still being drawn, so the reference is
  // taken again after the pause.
  before = capture();
  key(kRight, 3);  // the separate arrow keys are no aiming keys
  std::this_thread::sleep_for(500ms);
  Picture afterArrows = capture();
  EXPECT_EQ(afterArrows.differences(before, 220, 400, 500, 480), 0);
  key(kKeypad6, 5);
  std::this_thread::sleep_for(500ms);
  Picture afterKeypad = capture();
  // Comparing with the picture from before the arrows is sound because the arrows were just shown
  // to change nothing here.
  EXPECT_GT(afterKeypad.differences(before, 220, 400, 500, 480), 20) << "keypad 6 did not turn the cannon";

  // The close button (here SIGTERM, which SDL turns into the same quit event).
  const auto closed = Clock::now();
  kill(game_, SIGTERM);
  // Status 0 shows that the game handled the signal and ended normally; being killed by it would
  // give 128.
  EXPECT_EQ(waitExit(game_, 5000ms), 0);
  // waitExit allows 5 seconds, so a slow exit is reported here as slowness and not as a missing
  // exit.
  EXPECT_LT(Clock::now() - closed, 2s);
  game_ = -1;
}

}  // namespace
