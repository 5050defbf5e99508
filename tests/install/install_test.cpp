// The game as a user installs it: `cmake --install` into a DESTDIR lays the
// files of the table, which pass their validators; the installed game starts
// under Xvfb to the title with its icon and class; every start-up failure
// ends at once with one line and status 1; and the options of both programs.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <string>
#include <vector>

#include "tests/support/installed_files.h"
#include "tests/support/x_session.h"
#include "vortaki_version.h"

namespace {

using namespace vortaki::testing;
using namespace std::chrono_literals;

// One install into a DESTDIR for the whole test program, prefix /usr.
const std::string& installedRoot() {
  static TempDir destdir;
  static const bool installed = [] {
    const Ran ran = runShell("DESTDIR=" + destdir.path() + " cmake --install " VORTAKI_BINARY_DIR " --prefix /usr");
    if (ran.status != 0) ADD_FAILURE() << "cmake --install failed:\n" << ran.out << ran.err;
    return ran.status == 0;
  }();
  static const std::string usr = destdir.path() + "/usr";
  (void)installed;
  return usr;
}

TEST(Install, LaysExactlyTheFilesOfTheTable) {
  const std::set<std::string> files = filesUnder(installedRoot());
  for (const std::string& f : kInstalledFiles) EXPECT_TRUE(files.count(f)) << "missing: " << f;
  for (const std::string& f : files) EXPECT_TRUE(kInstalledFiles.count(f)) << "not in the table: " << f;
  EXPECT_EQ(std::filesystem::status(installedRoot() + "/games/vortaki").permissions() & std::filesystem::perms::owner_exec,
            std::filesystem::perms::owner_exec);
}

TEST(Install, DesktopEntryMetainfoAndManualPagesPassTheirValidators) {
  const std::string share = installedRoot() + "/share";
  struct Check {
    const char* name;
    std::string command;
  };
  const Check checks[] = {
      {"desktop entry", "desktop-file-validate " + share + "/applications/vortaki.desktop"},
      {"metainfo", "appstreamcli validate --no-net --pedantic " + share + "/metainfo/org.example.vortaki.metainfo.xml"},
      {"vortaki.6", "MANWIDTH=80 man --warnings -l " + share + "/man/man6/vortaki.6.gz >/dev/null"},
      {"vortaki-replay.6", "MANWIDTH=80 man --warnings -l " + share + "/man/man6/vortaki-replay.6.gz >/dev/null"},
  };
  for (const Check& c : checks) {
    SCOPED_TRACE(c.name);
    const std::string tool = c.command.substr(c.command.find_first_not_of("MANWIDTH=80 "));
    if (!haveTool(tool.substr(0, tool.find(' ')).c_str())) GTEST_SKIP() << tool << " is missing";
    const Ran ran = runShell(c.command);
    EXPECT_EQ(ran.status, 0) << ran.out << ran.err;
    EXPECT_EQ(ran.err, "");
    EXPECT_EQ(ran.out.find("W:"), std::string::npos) << ran.out;
    EXPECT_EQ(ran.out.find("E:"), std::string::npos) << ran.out;
  }
}

TEST(Install, ManualPagesNameEveryOptionOfTheirProgram) {
  // The options as each program's --help lists them: "  --name" at a line's start.
  const std::string share = installedRoot() + "/share/man/man6/";
  for (const char* program : {"vortaki", "vortaki-replay"}) {
    SCOPED_TRACE(program);
    const std::string help = runShell(installedRoot() + "/games/" + program + " --help").out;
    const std::string page = runShell("MANWIDTH=200 man -l " + share + program + ".6.gz 2>/dev/null").out;
    std::istringstream lines(help);
    for (std::string line; std::getline(lines, line);) {
      const std::size_t dash = line.find("--");
      if (line.rfind("  -", 0) != 0 || dash == std::string::npos) continue;
      const std::string option = line.substr(dash, line.find_first_of(" =", dash) - dash);
      EXPECT_NE(page.find(option), std::string::npos) << option << " is not in the manual page";
    }
  }
}

struct OptionCase {
  const char* name;
  const char* program;
  const char* args;
  int status;
  std::string out;  // the start of standard output
  std::string err;  // the start of standard error
};

TEST(Install, HelpVersionAndUnknownOptions) {
  const std::string version = std::string(" ") + vortaki::kVersion + "\n";
  const std::string tryGame = "Try 'vortaki --help'.\n", tryReplay = "Try 'vortaki-replay --help'.\n";
  const OptionCase cases[] = {
      {"game --help", "vortaki", "--help", 0, "usage: vortaki ", ""},
      {"game -h", "vortaki", "-h", 0, "usage: vortaki ", ""},
      {"game --version", "vortaki", "--version", 0, "vortaki" + version, ""},
      {"game unknown option", "vortaki", "--fly", 2, "", "vortaki: unknown option '--fly'\n" + tryGame},
      {"game stray argument", "vortaki", "x", 2, "", "vortaki: unexpected argument 'x'\n" + tryGame},
      {"game: an option after --", "vortaki", "-- --help", 2, "", "vortaki: unexpected argument '--help'\n" + tryGame},
      {"game: -- then an option's bad value", "vortaki", "--scale 9 --", 2, "", "vortaki: --scale: '9' is not a whole number from 0 to 8\n" + tryGame},
      {"replay --help", "vortaki-replay", "--help", 0, "usage: vortaki-replay ", ""},
      {"replay --version", "vortaki-replay", "--version", 0, "vortaki-replay" + version, ""},
      {"replay unknown option", "vortaki-replay", "--fly", 2, "", "vortaki-replay: unknown option '--fly'\n" + tryReplay},
      {"replay bad value", "vortaki-replay", "--until soon", 2, "",
       "vortaki-replay: --until: expected a number of seconds from 0 to 9223372029, got 'soon'\n" + tryReplay},
      {"replay: an argument after --", "vortaki-replay", "-- --help", 2, "", "vortaki-replay: unexpected argument '--help'\n" + tryReplay},
      {"replay --version --", "vortaki-replay", "--version --", 0, "vortaki-replay" + version, ""},
  };
  for (const OptionCase& c : cases) {
    SCOPED_TRACE(c.name);
    // No display, so that a program that ignored its options could not play.
    const Ran ran = runShell("env -u DISPLAY -u WAYLAND_DISPLAY " + installedRoot() + "/games/" + c.program + " " + c.args);
    EXPECT_EQ(ran.status, c.status);
    EXPECT_EQ(ran.out.rfind(c.out, 0), 0u) << ran.out;
    if (c.status == 0) EXPECT_EQ(ran.err, "");
    else EXPECT_EQ(ran.err, c.err) << "one line and where the usage is";
  }
}

// Started where no window can open, the game says why in one line and ends
// with status 1 at once; SDL's invisible drivers run only when asked for.
struct StartCase {
  const char* name;
  std::vector<std::string> env;  // for env(1): -u NAME or NAME=VALUE
  int status;                    // -1: still running after the limit
  const char* message;
};

TEST(Install, StartUpWithoutADisplay) {
  const StartCase cases[] = {
      {"no display at all", {"-u", "DISPLAY", "-u", "WAYLAND_DISPLAY"}, 1,
       "vortaki: no display: neither DISPLAY nor WAYLAND_DISPLAY is set\n"},
      {"an X server that is not there", {"-u", "WAYLAND_DISPLAY", "DISPLAY=:9876"}, 1,
       "vortaki: cannot open a window: no connection to the X server at DISPLAY=:9876\n"},
      {"a Wayland compositor that is not there", {"-u", "DISPLAY", "WAYLAND_DISPLAY=vortaki-none"}, 1,
       "vortaki: cannot open a window: no Wayland compositor answers at WAYLAND_DISPLAY=vortaki-none\n"},
      {"the dummy driver, asked for", {"-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER=dummy"}, -1, ""},
  };
  const std::string binary = installedRoot() + "/games/vortaki";
  for (const StartCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string log = dir.path() + "/log";
    std::vector<std::string> args = {"env", "-u", "SDL_VIDEODRIVER"};
    args.insert(args.end(), c.env.begin(), c.env.end());  // unset first: env(1) takes its options before NAME=VALUE
    args.insert(args.end(), {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=/dev/null", binary});
    const pid_t pid = spawnProcess(args, {}, log);
    ASSERT_GT(pid, 0);
    const int status = waitExit(pid, 1000ms);
    if (status == -1) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(readFile(log), c.message);
  }
}

class InstalledGame : public XSession {};

TEST_F(InstalledGame, StartsToTheTitleWithItsIconClassAndOneLineAboutTheSound) {
  TempDir dir;
  const std::string log = dir.path() + "/log";
  // An ALSA device that does not exist: the sound library's own complaints
  // must not reach the player, only the game's one line.
  startWindow({installedRoot() + "/games/vortaki"}, {"SDL_AUDIODRIVER=alsa", "AUDIODEV=vortaki-none"}, log);
  if (HasFatalFailure()) return;
  EXPECT_TRUE(waitFor([](const Picture& p) { return p.width == 640 && p.lit(1, 0, 200, 460) > 20000; }, 5s))
      << "no title";
  EXPECT_NE(runCommand(onDisplay("xdotool search --classname '^vortaki$'")), "") << "WM_CLASS is not vortaki";
  if (haveTool("xprop")) {
    EXPECT_EQ(runCommand(onDisplay("xprop -notype -id " + window_ + " 32c _NET_WM_ICON")).rfind("_NET_WM_ICON = 64, 64,", 0),
              0u);
  }
  EXPECT_EQ(readFile(log), "vortaki: no sound device; playing silently\n");
}

TEST_F(InstalledGame, EndsWithAMessageWhenTheXServerGoes) {
  TempDir dir;
  const std::string log = dir.path() + "/log";
  startWindow({installedRoot() + "/games/vortaki"}, {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=/dev/null"}, log);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(waitFor([](const Picture& p) { return p.width == 640; }, 5s));
  kill(xvfb_, SIGKILL);
  waitpid(xvfb_, nullptr, 0);
  xvfb_ = -1;
  const int status = waitExit(game_, 2000ms);
  if (status != -1) game_ = -1;  // else TearDown ends it
  EXPECT_EQ(status, 1);
  EXPECT_EQ(readFile(log), "vortaki: lost the X server at DISPLAY=" + display_ + "\n");
}

}  // namespace
