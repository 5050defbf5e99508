// The Windows build under Wine, in a private Xvfb and a private Wine prefix:
// the programs from the zip, the game's window driven by real X key events,
// the replay tool's bytes against this build's, and the installer in and out.
// VORTAKI_WINDOWS_BUILD names windows/build's folder; without it, or without
// Wine, every test is skipped.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/close_button.h"
#include "tests/support/x_session.h"

namespace {

namespace fs = std::filesystem;
using namespace vortaki::testing;

// X keycodes of the server's default keymap.
constexpr int kKey1 = 10, kKeypad6 = 85, kRight = 114, kSpace = 65, kReturn = 36;

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string quoted(const std::string& s) { return "'" + s + "'"; }

// A Unix path as a Windows program under Wine names it.
std::string windowsPath(const fs::path& p) { return "Z:" + p.string(); }

// Every file under `root`, relative to it.
std::set<std::string> filesUnder(const fs::path& root) {
  std::set<std::string> files;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    if (!it->is_directory(ec)) files.insert(fs::relative(it->path(), root, ec).string());
  }
  return files;
}

class Wine : public XSession {
 protected:
  static void SetUpTestSuite() {
    const char* build = std::getenv("VORTAKI_WINDOWS_BUILD");
    if (build == nullptr || *build == '\0') {
      skip_ = "VORTAKI_WINDOWS_BUILD is not set (run-tests sets it after windows/build)";
      return;
    }
    for (const char* w : {"/usr/lib/wine/wine64", "/usr/lib/wine/wineserver"}) {
      if (!fs::exists(w)) {
        skip_ = std::string(w) + " is missing";
        return;
      }
    }
    for (const auto& e : fs::directory_iterator(build)) {
      const std::string name = e.path().filename().string();
      if (name.ends_with("-windows-x64.zip")) zip_ = e.path();
      if (name.ends_with("-setup.exe")) setup_ = e.path();
    }
    char top[] = "/tmp/vortaki-wine-XXXXXX";
    ASSERT_NE(mkdtemp(top), nullptr);
    top_ = top;
    prefix_ = top_ / "prefix";
    ASSERT_FALSE(zip_.empty()) << "no zip in " << build;
    ASSERT_EQ(std::system(("unzip -q " + quoted(zip_.string()) + " -d " + quoted(top_.string())).c_str()), 0);
    programs_ = top_ / zip_.stem();
    ASSERT_TRUE(fs::exists(programs_ / "vortaki.exe")) << "the zip holds no " << zip_.stem().string() << "/vortaki.exe";
    ASSERT_EQ(std::system((wineEnvironment() + " /usr/lib/wine/wine64 wineboot -i >/dev/null 2>&1").c_str()), 0)
        << "no Wine prefix";
    // Its desktop process has no display: each test starts Wine again on its own X server.
    runCommand(wineEnvironment() + " /usr/lib/wine/wineserver -k; /usr/lib/wine/wineserver -w");
  }

  static void TearDownTestSuite() {
    if (top_.empty()) return;
    runCommand(wineEnvironment() + " /usr/lib/wine/wineserver -k 2>&1");
    std::error_code ignored;
    fs::remove_all(top_, ignored);
  }

  void SetUp() override {
    if (!skip_.empty()) GTEST_SKIP() << skip_;
    XSession::SetUp();
  }

  void TearDown() override {
    XSession::TearDown();
    // Whatever the test left running in the prefix goes with its X server.
    if (!top_.empty()) runCommand(wineEnvironment() + " /usr/lib/wine/wineserver -k; /usr/lib/wine/wineserver -w");
  }

  static std::vector<std::string> wineVariables() {
    // UTF-8 arguments reach the programs as the same wide text.
    return {"WINEPREFIX=" + prefix_.string(), "WINEDEBUG=-all", "WINEDLLOVERRIDES=mscoree,mshtml=", "LC_ALL=C.UTF-8"};
  }

  static std::string wineEnvironment() {
    std::string env;
    for (const std::string& v : wineVariables()) env += v + " ";
    return env;
  }

  // Runs a Windows program under Wine on the test's display in `folder`: its exit status, and what it printed in `output`.
  int runWindows(const std::vector<std::string>& command, const fs::path& folder, std::string* output = nullptr) const {
    std::string line = "cd " + quoted(folder.string()) + " && " + onDisplay(wineEnvironment()) + "/usr/lib/wine/wine64";
    for (const std::string& a : command) line += " " + quoted(a);
    const fs::path log = folder / "wine-output.txt";
    const int status = std::system((line + " >" + quoted(log.string()) + " 2>&1").c_str());
    if (output != nullptr) *output = readFile(log);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  void startGame(const fs::path& exe, const std::vector<std::string>& args = {}) {
    std::vector<std::string> command = {"/usr/lib/wine/wine64", exe.string()};
    command.insert(command.end(), args.begin(), args.end());
    startWindow(command, wineVariables(), home_ + "/game-output.txt");
    // Wine makes an X window for each of the program's, shown or not: the game's is the one shown.
    window_ = runCommand(onDisplay("timeout 20 xdotool search --sync --onlyvisible --name '^VORTAKI$' | head -1"));
    while (!window_.empty() && window_.back() == '\n') window_.pop_back();
    ASSERT_FALSE(window_.empty()) << "no window shown";
  }

  // %APPDATA% of the prefix's one user.
  static fs::path roamingAppData() {
    for (const auto& user : fs::directory_iterator(prefix_ / "drive_c" / "users")) {
      if (fs::exists(user.path() / "AppData" / "Roaming")) return user.path() / "AppData" / "Roaming";
    }
    return {};
  }

  static bool menuShown(const Picture& p) { return p.lit(218, 66, 412, 96) > 1000 && p.lit(250, 140, 340, 160) > 50; }
  static bool playShown(const Picture& p) { return p.lit(220, 430, 500, 480) > 20 && p.lit(40, 80, 180, 200) > 50; }

  int closeAndWait() {
    EXPECT_TRUE(pressCloseButton(display_, window_));
    const int status = waitExit(game_, 20000ms);
    if (status >= 0) game_ = -1;
    return status;
  }

  static inline std::string skip_;
  static inline fs::path top_, prefix_, programs_, zip_, setup_;
};

TEST_F(Wine, TheGameStartsToTheTitleWritesItsSettingsUnderAppDataAndTheCloseButtonEndsItWithStatusZero) {
  std::error_code ignored;
  fs::remove_all(roamingAppData() / "vortaki", ignored);
  startGame(programs_ / "vortaki.exe");
  Picture title;
  ASSERT_TRUE(waitFor([](const Picture& p) { return p.width >= 640 && p.height >= 480 && p.lit(1, 0, 200, 460) > 20000; },
                      20s, &title))
      << "no title in the window";
  EXPECT_LT(title.lit(200, 40, 440, 440), 3000) << "the centre panel is black but for the credits";
  const fs::path settings = roamingAppData() / "vortaki" / "vortaki.ini";
  EXPECT_NE(readFile(settings).find("aim_left ="), std::string::npos) << settings << " holds no default settings";
  EXPECT_EQ(closeAndWait(), 0) << readFile(home_ + "/game-output.txt");
}

TEST_F(Wine, KeypadSixAndTheBoundRightArrowAimAndSpaceFires) {
  const fs::path folder = roamingAppData() / "vortaki";
  fs::create_directories(folder);
  std::ofstream(folder / "vortaki.ini") << "aim_right = Right\r\n";
  startGame(programs_ / "vortaki.exe");
  ASSERT_TRUE(waitFor(menuShown, 60s)) << "no menu";
  key(kKey1);
  Picture before;
  ASSERT_TRUE(waitFor(playShown, 30s, &before)) << "no play screen";
  // The cannon at the bottom turns, one key after the other.
  for (const int aim : {kKeypad6, kRight}) {
    Picture turned;
    key(aim, 3);
    EXPECT_TRUE(waitFor([&](const Picture& p) { return p.differences(before, 220, 400, 500, 480) > 20; }, 10s, &turned))
        << "key " << aim << " did not turn the cannon";
    before = turned;
  }
  key(kSpace);
  EXPECT_TRUE(waitFor([&](const Picture& p) { return p.differences(before, 180, 20, 540, 400) > 50; }, 10s))
      << "space fired no alien";
  EXPECT_EQ(closeAndWait(), 0);
  std::error_code ignored;
  fs::remove_all(folder, ignored);
}

TEST_F(Wine, ABadCommandLineIsShownInAMessageBoxAndEndsWithTheUsageStatus) {
  startGame(programs_ / "vortaki.exe", {"--scale", "nine"});
  // The box is the program's only window; Return presses its OK.
  key(kReturn);
  EXPECT_EQ(waitExit(game_, 20000ms), 2);
  game_ = -1;
  EXPECT_NE(readFile(home_ + "/game-output.txt").find("vortaki: --scale: 'nine' is not a whole number"), std::string::npos)
      << readFile(home_ + "/game-output.txt");
}

// What Explorer and the taskbar read from the programs: the subsystem
// (vortaki.exe has no console window, vortaki-replay.exe is a console
// program), the version resource and the icon.
TEST_F(Wine, TheProgramsAreWindowedAndConsoleWithTheirVersionAndIcon) {
  const auto subsystem = [](const std::string& exe) {
    const auto at = [&](std::size_t i) { return static_cast<unsigned char>(exe[i]); };
    const std::size_t pe = at(0x3c) | at(0x3d) << 8;
    return at(pe + 24 + 68) | at(pe + 24 + 69) << 8;  // IMAGE_OPTIONAL_HEADER64.Subsystem
  };
  const auto wide = [](const std::string& text) {
    std::string utf16;
    for (const char c : text) utf16 += {c, '\0'};
    return utf16;
  };
  for (const auto& [name, expected] : {std::pair<const char*, int>{"vortaki.exe", 2}, {"vortaki-replay.exe", 3}}) {
    const std::string exe = readFile(programs_ / name);
    ASSERT_GT(exe.size(), 4096u) << name;
    EXPECT_EQ(subsystem(exe), expected) << name << ": 2 is a windowed program, 3 a console one";
    EXPECT_NE(exe.find(wide("VS_VERSION_INFO")), std::string::npos) << name << ": no version resource";
    EXPECT_NE(exe.find(wide("ProductVersion")), std::string::npos) << name;
    EXPECT_NE(exe.find("\x89PNG\r\n\x1a\n"), std::string::npos) << name << ": no icon pictures";
  }
}

// The replay tool for Windows against this build's: the same PNG, WAV and
// state, byte for byte, for the README's scripts, the recorded win and a
// game recorded in the Wine window. The Windows side writes to names with
// letters beyond ASCII, through the wide-character calls.
class WineReplay : public Wine {
 protected:
  void expectSameBytes(const fs::path& keys, const std::string& pngAt, const std::string& until) {
    const fs::path out = fs::path(home_) / keys.stem();
    fs::create_directories(out);
    std::vector<std::string> options = {"--png", pngAt + "=PNG", "--wav", "WAV", "--state", "end=STATE"};
    if (!until.empty()) options.insert(options.end(), {"--until", until});
    const auto named = [&](const std::string& png, const std::string& wav, const std::string& state) {
      std::vector<std::string> o = options;
      for (std::string& a : o) {
        for (const auto& [from, to] : {std::pair<std::string, std::string>{"PNG", png}, {"WAV", wav}, {"STATE", state}}) {
          if (const std::size_t at = a.find(from); at != std::string::npos) a.replace(at, from.size(), to);
        }
      }
      return o;
    };
    std::string linux = VORTAKI_BINARY_DIR "/vortaki-replay --keys " + quoted(keys.string());
    for (const std::string& a : named((out / "linux.png").string(), (out / "linux.wav").string(),
                                      (out / "linux.json").string()))
      linux += " " + quoted(a);
    ASSERT_EQ(std::system(linux.c_str()), 0) << linux;
    std::vector<std::string> command = {(programs_ / "vortaki-replay.exe").string(), "--keys", windowsPath(keys)};
    for (const std::string& a : named("écran-ü.png", "son-ß.wav", "état-ø.json")) command.push_back(a);
    std::string printed;
    ASSERT_EQ(runWindows(command, out, &printed), 0) << printed;
    for (const auto& [ours, theirs] : {std::pair<const char*, const char*>{"linux.png", "écran-ü.png"},
                                       {"linux.wav", "son-ß.wav"},
                                       {"linux.json", "état-ø.json"}}) {
      const std::string a = readFile(out / ours), b = readFile(out / theirs);
      EXPECT_FALSE(a.empty()) << keys << ": " << ours;
      EXPECT_TRUE(a == b) << keys << ": " << theirs << " differs from " << ours << " (" << b.size() << " and "
                          << a.size() << " bytes)";
    }
  }
};

TEST_F(WineReplay, TheReadmesScriptsGiveTheSameBytes) {
  // The stop times of tools/make-screenshots.sh.
  const struct {
    const char* name;
    const char* pngAt;
    const char* until;
  } scripts[] = {{"title", "14", "15"}, {"play", "19", "20"}, {"options", "14", "15"}, {"instructions", "15", "16"}};
  for (const auto& s : scripts) {
    expectSameBytes(fs::path(VORTAKI_SOURCE_DIR) / "docs/screenshots" / (std::string(s.name) + ".keys"), s.pngAt, s.until);
  }
}

TEST_F(WineReplay, TheRecordedWinGivesTheSameBytes) {
  const fs::path keys = fs::path(VORTAKI_SOURCE_DIR) / "docs/screenshots/victory.keys";
  const std::string text = readFile(keys);
  const std::size_t at = text.find("# victory at ");
  ASSERT_NE(at, std::string::npos);
  const double victory = std::stod(text.substr(at + 13));
  expectSameBytes(keys, std::to_string(victory + 3.92), "");
}

TEST_F(WineReplay, AGameRecordedInTheWineWindowGivesTheSameBytes) {
  const fs::path keys = fs::path(home_) / "récit-ü.keys";
  startGame(programs_ / "vortaki.exe", {"--record", windowsPath(keys)});
  ASSERT_TRUE(waitFor(menuShown, 60s)) << "no menu";
  key(kKey1);
  Picture play;
  ASSERT_TRUE(waitFor(playShown, 30s, &play)) << "no play screen";
  key(kKeypad6, 4);
  key(kSpace);
  ASSERT_TRUE(waitFor([&](const Picture& p) { return p.differences(play, 180, 20, 540, 480) > 50; }, 10s));
  ASSERT_EQ(closeAndWait(), 0);
  const std::string recorded = readFile(keys);
  ASSERT_NE(recorded.find("space"), std::string::npos) << "the recording holds no space:\n" << recorded;
  expectSameBytes(keys, "end", "");
}

TEST_F(Wine, TheInstallerInstallsSilentlyForTheUserOrForAllAndItsUninstallerRemovesEveryFile) {
  ASSERT_FALSE(setup_.empty()) << "no installer";
  const fs::path drive = prefix_ / "drive_c";
  for (const std::string mode : {"/CurrentUser", "/AllUsers"}) {
    const std::set<std::string> before = filesUnder(drive);
    std::string printed;
    ASSERT_EQ(runWindows({windowsPath(setup_), "/S", mode}, top_, &printed), 0) << mode << ": " << printed;
    const std::set<std::string> installed = filesUnder(drive);
    std::vector<std::string> added;
    std::set_difference(installed.begin(), installed.end(), before.begin(), before.end(), std::back_inserter(added));
    const auto find = [&](const std::string& ending) {
      const auto it = std::find_if(added.begin(), added.end(), [&](const std::string& f) { return f.ends_with(ending); });
      return it == added.end() ? std::string() : *it;
    };
    const std::string game = find("/vortaki.exe"), uninstaller = find("/uninstall.exe");
    ASSERT_FALSE(game.empty()) << mode << ": no vortaki.exe installed";
    EXPECT_FALSE(find("Start Menu/Programs/VORTAKI.lnk").empty()) << mode << ": no Start-menu entry";
    EXPECT_EQ(mode == "/AllUsers", game.find("Program Files/") != std::string::npos) << mode << ": " << game;
    for (const char* file : {"/vortaki-replay.exe", "/SDL2.dll", "/README.txt", "/LICENSE.txt"})
      EXPECT_FALSE(find(file).empty()) << mode << ": no " << file;

    // The installed game starts.
    startGame(drive / game);
    EXPECT_TRUE(waitFor([](const Picture& p) { return p.lit(1, 0, 200, 460) > 20000; }, 20s)) << mode << ": no title";
    EXPECT_EQ(closeAndWait(), 0);

    ASSERT_FALSE(uninstaller.empty());
    ASSERT_EQ(runWindows({windowsPath(drive / uninstaller), "/S", mode}, top_, &printed), 0) << printed;
    // The uninstaller runs from a copy of itself in %TEMP%, which Windows deletes at the next
    // start (as it does every uninstaller's of this kind): wait for it, then restart Wine's Windows.
    runCommand(wineEnvironment() + " /usr/lib/wine/wineserver -w");
    ASSERT_EQ(runWindows({"wineboot", "-r"}, top_), 0);
    runCommand(wineEnvironment() + " /usr/lib/wine/wineserver -k; /usr/lib/wine/wineserver -w");
    const std::set<std::string> after = filesUnder(drive);
    for (const std::string& f : added) EXPECT_EQ(after.count(f), 0u) << mode << ": " << f << " is left";
    // Nothing else new either, but the settings the game itself wrote: the player's, kept.
    for (const std::string& f : after) {
      if (before.count(f) == 0 && f.find("AppData/Roaming/vortaki/") == std::string::npos)
        ADD_FAILURE() << mode << ": " << f << " is new after the uninstall";
    }
    EXPECT_FALSE(fs::exists(drive / fs::path(game).parent_path())) << mode << ": the folder is left";
  }
}

}  // namespace
