// The window's files: recordings with a name claimed by the game that makes
// it, pruning that touches only the game's own names, --record onto links,
// devices and files of the player's mode; and a screenshot's folder.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "host/recording/recording_file.h"
#include "host/window/screenshot.h"
#include "tests/support/private_devices.h"

namespace vortaki {
namespace {

namespace fs = std::filesystem;

class WindowFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = (fs::temp_directory_path() / ("vortaki_recordings_" + std::string(info->name()) + "_" +
                                         std::to_string(::getpid())))
               .string();
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  static std::string read(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  std::set<std::string> names() const {
    std::set<std::string> found;
    for (const auto& entry : fs::directory_iterator(dir_)) found.insert(entry.path().filename().string());
    return found;
  }

  std::string dir_;
  const TimeOfDay clock_{12, 0, 0, 0};
};

// Runs `game(i)` in `count` processes at once, as games started together;
// each must return true.
template <typename Game>
void inGamesAtOnce(int count, Game game) {
  std::vector<pid_t> games;
  for (int i = 0; i < count; ++i) {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(game(i) ? 0 : 1);
    games.push_back(child);
  }
  for (const pid_t child : games) {
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
}

std::string localStamp(std::time_t when) {
  std::tm local{};
  localtime_r(&when, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  return stamp;
}

// Two games started in the same second once took one name, and the second
// renamed its file over the first's while that game still recorded into it.
TEST_F(WindowFiles, GamesStartedInTheSameSecondEachKeepTheirOwnFile) {
  constexpr int kGames = 8;
  const std::time_t when = 1'700'000'000;
  inGamesAtOnce(kGames, [&](int i) {
    std::string error;
    const auto file = RecordingFile::startNew(dir_, when, clock_, error);
    if (file) file->press(1'000'000'000 * static_cast<Nanos>(i + 1), KeyEvent{0x39, false, ' ', false});
    return file != nullptr;
  });
  const std::string stamp = localStamp(when);
  std::set<std::string> expected{stamp + ".keys"};
  for (int n = 2; n <= kGames; ++n) expected.insert(stamp + "-" + std::to_string(n) + ".keys");
  ASSERT_EQ(names(), expected);
  std::set<std::string> presses;
  for (const std::string& name : expected) {
    const std::string text = read(dir_ + "/" + name);
    EXPECT_EQ(text.rfind("# vortaki recording clock=12:00:00.00", 0), 0u) << text;
    presses.insert(text.substr(text.find('\n') + 1));
  }
  EXPECT_EQ(presses.size(), static_cast<std::size_t>(kGames)) << "every game's press is in a file of its own";
}

TEST_F(WindowFiles, PruningRemovesOnlyTheGamesOwnNames) {
  const std::vector<std::string> games = {"20200101-000000.keys", "20200101-000000-2.keys", "20200101-000000-10.keys",
                                          "20210101-120000.keys"};
  const std::vector<std::string> players = {"20190101-000000-my-best-game.keys", "20190101-000000.keys.bak",
                                            "20190101-000000-0.keys", "20190101-000000-1.keys", "2019010-0000000.keys",
                                            "notes.txt"};
  for (const auto& name : games) std::ofstream(dir_ + "/" + name) << "game";
  for (const auto& name : players) std::ofstream(dir_ + "/" + name) << "mine";
  pruneRecordings(dir_, 1);
  std::set<std::string> left(players.begin(), players.end());
  left.insert("20210101-120000.keys");
  EXPECT_EQ(names(), left);
}

TEST_F(WindowFiles, RecordOntoALinkAFileOfItsOwnModeADirectoryOrAFullDevice) {
  const std::string target = dir_ + "/mine.keys", link = dir_ + "/link.keys";
  std::ofstream(target) << "old";
  ::chmod(target.c_str(), 0600);
  fs::create_symlink(target, link);
  std::string error;
  {
    const auto file = RecordingFile::start(link, clock_, error);
    ASSERT_TRUE(file) << error;
    file->stopped(2'000'000'000);
  }
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(read(target).rfind("# vortaki recording clock=12:00:00.00", 0), 0u);
  EXPECT_NE(read(target).find("\n# stopped at 2\n"), std::string::npos);
  struct stat st {};
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  EXPECT_EQ(names(), (std::set<std::string>{"link.keys", "mine.keys"})) << "no temporary left";

  EXPECT_FALSE(RecordingFile::start(dir_ + "/", clock_, error));
  EXPECT_EQ(error, dir_ + "/: Is a directory");

  const std::string full = dir_ + "/full";
  std::string why;
  const int status = testing::runWithDevices({{"/dev/full", full}}, [&] {
    std::string message;
    return !RecordingFile::start(full, clock_, message) && message == full + ": cannot write: No space left on device"
               ? 0
               : 1;
  }, why);
  if (status == -1) GTEST_SKIP() << "no device without a mount namespace of our own: " << why;
  EXPECT_EQ(status, 0) << "a recording onto /dev/full must fail with its reason";
}

// Screenshots taken in the same second by two games: the names were
// checked first and then renamed over, so one picture replaced the other.
TEST_F(WindowFiles, ScreenshotsOfTheSameSecondAreEachKept) {
  constexpr int kGames = 8;
  const std::time_t when = 1'700'000'000;
  inGamesAtOnce(kGames, [&](int) {
    const auto frame = std::make_unique<Frame>();
    std::string error;
    return !saveScreenshot(*frame, dir_, when, error).empty();
  });
  const std::string stem = "vortaki-" + localStamp(when);
  std::set<std::string> expected{stem + ".png"};
  for (int n = 2; n <= kGames; ++n) expected.insert(stem + "-" + std::to_string(n) + ".png");
  EXPECT_EQ(names(), expected);
  for (const std::string& name : expected) EXPECT_EQ(read(dir_ + "/" + name).substr(1, 3), "PNG") << name;
}

// A folder that cannot be made was reported as the "No such file or
// directory" of the picture that was to go into it.
TEST_F(WindowFiles, AScreenshotFolderThatCannotBeMadeSaysWhy) {
  const std::string locked = dir_ + "/locked";
  fs::create_directories(locked);
  ::chmod(dir_.c_str(), 0755);
  ::chmod(locked.c_str(), 0555);
  int pipeFds[2];
  ASSERT_EQ(::pipe(pipeFds), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(pipeFds[0]);
    // Root may write anywhere: the folder is locked to an ordinary user.
    if (::getuid() == 0 && ::setuid(65534) != 0) ::_exit(1);
    std::string error;
    const auto frame = std::make_unique<Frame>();
    saveScreenshot(*frame, locked + "/pictures", 0, error);
    [[maybe_unused]] const auto n = ::write(pipeFds[1], error.data(), error.size());
    ::_exit(0);
  }
  ::close(pipeFds[1]);
  std::string error;
  char buffer[512];
  for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;) error.append(buffer, static_cast<std::size_t>(n));
  ::close(pipeFds[0]);
  ::waitpid(child, nullptr, 0);
  EXPECT_EQ(error, locked + "/pictures: cannot make the folder: Permission denied");
}

}  // namespace
}  // namespace vortaki
