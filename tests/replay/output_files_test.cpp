// Where the built replay tool's outputs go: a device or a pipe is written in
// place, a link's target is replaced whole, a replaced file keeps its mode,
// standard output for "-"; and no temporary is left by a signal, nor kept
// after its process was killed.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include "tests/support/private_devices.h"
#include "tests/support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;

const std::string kTool = VORTAKI_BINARY_DIR "/vortaki-replay";

class OutputFiles : public vortaki::testing::ScratchFolder {
 protected:
  OutputFiles() : ScratchFolder("vortaki_outputs_") {}

  // The tool's exit status, its standard output and its messages.
  struct Run {
    int status;
    std::string out, err;
  };
  Run tool(const std::string& args) const {
    const std::string out = path("tool.out"), err = path("tool.err");
    const int raw = std::system((kTool + " " + args + " >" + out + " 2>" + err).c_str());
    Run r{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, read(out), read(err)};
    fs::remove(out);
    fs::remove(err);
    return r;
  }

  // The temporaries in the folder, by name.
  std::string temporaries() const {
    std::set<std::string> found;
    for (const auto& entry : fs::directory_iterator(dir_)) {
      const std::string name = entry.path().filename().string();
      if (name.find(".tmp") != std::string::npos) found.insert(name);
    }
    std::string names;
    for (const std::string& name : found) names += name + " ";
    return names;
  }

};

// As root, a temporary renamed over /dev/null replaced the device with a
// file; as a user, nothing could be written to it at all.
TEST_F(OutputFiles, ADeviceIsWrittenInPlaceAndAFullOneIsAFailure) {
  const std::string null = path("null"), full = path("full");
  std::string why;
  const int status = vortaki::testing::runWithDevices({{"/dev/null", null}, {"/dev/full", full}}, [&] {
    const Run toNull = tool("--until 20 --png end=" + null + " --state end=" + path("s.json") + " --wav " + path("w.wav"));
    const Run pngToNull = tool("--until 1 --png end=" + null);
    const Run wavToNull = tool("--until 1 --wav " + null);
    const Run stateToNull = tool("--until 1 --state end=" + null);
    const Run toFull = tool("--until 20 --png end=" + full);
    struct stat st {};
    const bool stillDevices = ::stat(null.c_str(), &st) == 0 && S_ISCHR(st.st_mode) && ::stat(full.c_str(), &st) == 0 &&
                              S_ISCHR(st.st_mode);
    // libpng's own "libpng error: write failed" is not among the messages.
    const bool fullFails = toFull.status == 1 &&
                           toFull.err == "vortaki-replay: --png: " + full + ": cannot write: No space left on device\n";
    const bool good = toNull.status == 0 && pngToNull.status == 0 && wavToNull.status == 0 && stateToNull.status == 0 &&
                      fullFails && stillDevices && temporaries().empty();
    if (!good) {
      std::fprintf(stderr, "onto null: %d %d %d %d (%s); onto full: %d (%s); still devices: %d; left: %s\n",
                   toNull.status, pngToNull.status, wavToNull.status, stateToNull.status, toNull.err.c_str(),
                   toFull.status, toFull.err.c_str(), stillDevices, temporaries().c_str());
    }
    return good ? 0 : 1;
  }, why);
  if (status == -1) GTEST_SKIP() << "no devices without a mount namespace of our own: " << why;
  EXPECT_EQ(status, 0) << "see the line above: statuses, messages, whether the devices are still devices";
}

TEST_F(OutputFiles, APipeAndStandardOutputAreStreamed) {
  const std::string fifo = path("fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  auto reader = std::async(std::launch::async, [&] { return read(fifo); });
  const Run toPipe = tool("--until 1 --state end=" + fifo);
  EXPECT_EQ(toPipe.status, 0) << toPipe.err;
  const std::string json = reader.get();
  EXPECT_NE(json.find("\"time\": 1"), std::string::npos) << json;

  const Run dash = tool("--until 1 --state end=-");
  EXPECT_EQ(dash.status, 0) << dash.err;
  EXPECT_EQ(dash.out, json);
  const Run wav = tool("--until 2 --wav -");
  EXPECT_EQ(wav.status, 0) << wav.err;
  ASSERT_EQ(wav.out.size(), 44u + 2 * 2 * 48000);
  EXPECT_EQ(wav.out.substr(0, 4), "RIFF");
  EXPECT_EQ(tool("--until 1 --state end=- --png end=-").status, 2) << "two outputs on one stream";
  EXPECT_EQ(temporaries(), "");
}

TEST_F(OutputFiles, ALinksTargetIsReplacedAndTheLinkKept) {
  fs::create_directories(path("real"));
  const std::string target = path("real/state.json");
  std::ofstream(target) << "old";
  fs::create_symlink(target, path("link.json"));
  fs::create_symlink("real/new.json", path("dangling.json"));  // relative, to a file not there yet
  ASSERT_EQ(tool("--until 1 --state end=" + path("link.json") + " --png end=" + path("dangling.json")).status, 0);
  EXPECT_TRUE(fs::is_symlink(path("link.json")));
  EXPECT_NE(read(target).find("\"time\": 1"), std::string::npos);
  EXPECT_TRUE(fs::is_symlink(path("dangling.json")));
  EXPECT_EQ(read(path("real/new.json")).substr(1, 3), "PNG");
  EXPECT_EQ(temporaries(), "");
}

TEST_F(OutputFiles, AReplacedFileKeepsItsModeAndANewOneGetsTheUmasks) {
  const std::string old = path("old.json"), fresh = path("new.json");
  std::ofstream(old) << "old";
  ::chmod(old.c_str(), 0600);
  ASSERT_EQ(tool("--until 1 --state end=" + old).status, 0);
  struct stat st {};
  ASSERT_EQ(::stat(old.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  ASSERT_EQ(std::system(("umask 027 && " + kTool + " --until 1 --state end=" + fresh).c_str()), 0);
  ASSERT_EQ(::stat(fresh.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST_F(OutputFiles, LibpngsOwnMessageStaysOutOfTheTerminal) {
  std::ofstream(path("keys")) << "12 1\n13.5 space\n";  // a picture of some kilobytes
  const std::string png = path("cut.png");
  const int raw = std::system(("bash -c 'ulimit -f 1; exec " + kTool + " --keys " + path("keys") +
                               " --until 15 --png end=" + png + "' 2>" + path("err"))
                                  .c_str());
  EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 1);
  EXPECT_EQ(read(path("err")), "vortaki-replay: --png: " + png + ": cannot write: File too large\n");
}

// Stopped by a signal half-way through a long sound, the tool removes its
// temporary and ends as the signal ends a process.
TEST_F(OutputFiles, ASignalLeavesNoTemporaryAndAKilledRunsIsRemovedByTheNext) {
  const auto startLongRun = [&] {
    const pid_t child = ::fork();
    if (child == 0) {
      ::execl(kTool.c_str(), kTool.c_str(), "--until", "40000", "--wav", path("long.wav").c_str(), nullptr);
      ::_exit(127);
    }
    // Wait for the temporary to appear, and for some sound in it.
    for (auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
         std::chrono::steady_clock::now() < until;) {
      for (const auto& entry : fs::directory_iterator(dir_))
        if (entry.path().filename().string().find(".tmp") != std::string::npos && entry.file_size() > 0) return child;
      std::this_thread::yield();
    }
    ADD_FAILURE() << "no temporary appeared";
    return child;
  };
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(strsignal(signal));
    const pid_t child = startLongRun();
    ::kill(child, signal);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << "status " << status;
    EXPECT_EQ(temporaries(), "");
    EXPECT_FALSE(fs::exists(path("long.wav")));
  }

  const pid_t killed = startLongRun();
  ::kill(killed, SIGKILL);
  ::waitpid(killed, nullptr, 0);
  ASSERT_NE(temporaries(), "");
  // Not ours: a live process's (this test's), and a player's file.
  std::ofstream(path(".x.tmp" + std::to_string(::getpid()) + "-0")) << "live";
  std::ofstream(path(".notes.tmp")) << "mine";
  ASSERT_EQ(tool("--until 1 --state end=" + path("s.json")).status, 0);
  EXPECT_EQ(temporaries(), ".notes.tmp .x.tmp" + std::to_string(::getpid()) + "-0 ");
}

}  // namespace
