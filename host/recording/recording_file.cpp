// The recording file, and the folder of recordings that `record = yes` keeps.
#include "host/recording/recording_file.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <vector>

#include "host/files/make_folders.h"
#include "host/files/safe_file.h"
#include "host/files/write_all.h"
#include "host/platform/platform.h"

namespace vortaki {

namespace fs = std::filesystem;

// The descriptor that commitKeepingOpen returns passes to the new object, so the presses follow
// the header in the same open file, and the destructor closes it. A negative one means no
// recording began.
std::unique_ptr<RecordingFile> RecordingFile::start(const std::string& path, TimeOfDay clock, std::string& error) {
  SafeFile file(path);
  file.write(replay::recordingHeader(clock));
  const int fd = file.commitKeepingOpen();
  if (fd < 0) {
    error = file.error();
    return nullptr;
  }
  return std::unique_ptr<RecordingFile>(new RecordingFile(fd, path));
}

std::unique_ptr<RecordingFile> RecordingFile::startNew(const std::string& dir, std::time_t when, TimeOfDay clock,
                                                       std::string& error) {
  const std::tm local = platform::localTime(when);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  // The name is claimed by creating it: a game started in the same second
  // takes the next -N, never this one's file.
  for (int n = 1; n < 1000; ++n) {
    // The first try gives a name like 20240131-180502.keys, the second 20240131-180502-2.keys.
    const std::string path = dir + "/" + stamp + (n == 1 ? "" : "-" + std::to_string(n)) + ".keys";
    const int fd = platform::createNewFile(path);
    // Only a taken name is worth another try; any other error ends the search at once. errno must
    // be read before another call can change it.
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) {
      error = path + ": " + std::strerror(errno);
      return nullptr;
    }
    // The object owns the descriptor from here on, so the early return below closes it too.
    std::unique_ptr<RecordingFile> file(new RecordingFile(fd, path));
    const std::string header = replay::recordingHeader(clock);
    if (const int failed = writeAll(fd, header.data(), header.size()); failed != 0) {
      error = path + ": " + std::strerror(failed);
      std::error_code ignored;  // a header that could not be written: the file goes, if it can
      fs::remove(platform::pathOf(path), ignored);
      return nullptr;
    }
    return file;
  }
  error = dir + ": too many recordings started in the same second";
  return nullptr;
}

RecordingFile::~RecordingFile() {
  // A failed press has already closed the descriptor and left -1, which must not be closed again.
  if (fd_ >= 0) close(fd_);
}

int RecordingFile::write(const std::string& text) { return writeAll(fd_, text.data(), text.size()); }

// Call this once for each press, in the order taken: `writer_.line` also moves the Num Lock state
// that later key names depend on. After a failed write `fd_` is -1, which turns later presses and
// the stop line into no-ops and keeps the message to one.
void RecordingFile::press(Nanos at, const KeyEvent& key) {
  if (fd_ < 0) return;
  if (const int failed = write(writer_.line(at, key)); failed != 0) {
    std::fprintf(stderr, "vortaki: %s: %s; recording stopped\n", path_.c_str(), std::strerror(failed));
    close(fd_);
    fd_ = -1;
  }
}

void RecordingFile::stopped(Nanos at) {
  if (fd_ >= 0) write(replay::RecordingWriter::stopLine(at));
}

std::string recordingsDirectory(std::string& error) {
  const std::string base = platform::stateFolder(error);
  if (base.empty()) return {};
  const std::string dir = platform::utf8Of(platform::pathOf(base) / "vortaki" / "recordings");
  if (const int failed = makeFolders(dir); failed != 0) {
    error = dir + ": " + std::strerror(failed);
    return {};
  }
  return dir;
}

namespace {

bool allDigits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// YYYYMMDD-HHMMSS.keys, or with -N (2 or more) before .keys: exactly a name
// this game gives. Any other file in the folder is the player's.
bool isRecordingName(std::string_view name) {
  // 20 is the shortest name: 8 digits, a hyphen, 6 digits and the 5 characters of ".keys". Testing
  // it first keeps `name[8]` and the substr calls within the name.
  if (name.size() < 20 || !name.ends_with(".keys") || name[8] != '-') return false;
  if (!allDigits(name.substr(0, 8)) || !allDigits(name.substr(9, 6))) return false;
  // What stands between the time and ".keys": for 20240131-180502-12.keys, 23 characters long, it
  // is the 3 characters "-12".
  const std::string_view rest = name.substr(15, name.size() - 20);
  // allDigits fails on an empty string, so a lone "-" is refused before `rest[1]` is read. "-1"
  // and "-02" are refused because startNew counts from -2 and writes no leading zero.
  return rest.empty() || (rest[0] == '-' && allDigits(rest.substr(1)) && rest[1] != '0' && rest != "-1");
}

}  // namespace

void pruneRecordings(const std::string& dir, std::size_t keep) {
  std::vector<std::string> names;
  std::error_code ec;
  const fs::path folder = platform::pathOf(dir);
  // With `ec` given, a folder that cannot be opened yields an empty range instead of an exception,
  // and nothing is removed.
  for (const fs::directory_entry& e : fs::directory_iterator(folder, ec)) {
    const std::string name = platform::utf8Of(e.path().filename());
    if (e.is_regular_file(ec) && isRecordingName(name)) names.push_back(name);
  }
  if (names.size() <= keep) return;
  std::sort(names.begin(), names.end());
  // With 53 names and `keep` at 50, indexes 0 to 2 go. A file that cannot be removed does not stop
  // the others.
  for (std::size_t i = 0; i + keep < names.size(); ++i) fs::remove(folder / names[i], ec);
}

}  // namespace vortaki
