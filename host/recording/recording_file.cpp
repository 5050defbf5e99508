// The recording file, and the folder of recordings that `record = yes` keeps.
#include "host/recording/recording_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

namespace vortaki {

namespace fs = std::filesystem;

std::unique_ptr<RecordingFile> RecordingFile::start(const std::string& path, TimeOfDay clock, std::string& error) {
  std::string temp = path + ".XXXXXX";
  const int fd = mkstemp(temp.data());
  if (fd < 0) {
    error = path + ": " + std::strerror(errno);
    return nullptr;
  }
  std::unique_ptr<RecordingFile> file(new RecordingFile(fd, path));
  fchmod(fd, 0644);
  if (!file->write(replay::recordingHeader(clock)) || std::rename(temp.c_str(), path.c_str()) != 0) {
    error = path + ": " + std::strerror(errno);
    std::remove(temp.c_str());
    return nullptr;
  }
  return file;
}

RecordingFile::~RecordingFile() {
  if (fd_ >= 0) close(fd_);
}

bool RecordingFile::write(const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd_, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

void RecordingFile::press(Nanos at, const KeyEvent& key) {
  if (fd_ < 0) return;
  if (!write(writer_.line(at, key))) {
    std::fprintf(stderr, "vortaki: %s: %s; recording stopped\n", path_.c_str(), std::strerror(errno));
    close(fd_);
    fd_ = -1;
  }
}

void RecordingFile::stopped(Nanos at) {
  if (fd_ >= 0) write(replay::RecordingWriter::stopLine(at));
}

std::string recordingsDirectory(std::string& error) {
  fs::path base;
  if (const char* state = std::getenv("XDG_STATE_HOME"); state != nullptr && state[0] == '/') {
    base = state;
  } else if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') {
    base = fs::path(home) / ".local" / "state";
  } else {
    error = "no place for recordings: neither XDG_STATE_HOME nor HOME is an absolute path";
    return {};
  }
  const fs::path dir = base / "vortaki" / "recordings";
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) {
    error = dir.string() + ": " + ec.message();
    return {};
  }
  return dir.string();
}

std::string newRecordingPath(const std::string& dir, std::time_t when) {
  std::tm local{};
  localtime_r(&when, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  fs::path path = fs::path(dir) / (std::string(stamp) + ".keys");
  for (int n = 2; fs::exists(path); ++n) path = fs::path(dir) / (std::string(stamp) + "-" + std::to_string(n) + ".keys");
  return path.string();
}

namespace {

// YYYYMMDD-HHMMSS.keys, or with a -N before .keys: a name this game gave.
bool isRecordingName(const std::string& name) {
  if (name.size() < 20 || !name.ends_with(".keys") || name[8] != '-') return false;
  for (std::size_t i = 0; i < 15; ++i)
    if (i != 8 && (name[i] < '0' || name[i] > '9')) return false;
  return true;
}

}  // namespace

void pruneRecordings(const std::string& dir, std::size_t keep) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const fs::directory_entry& e : fs::directory_iterator(dir, ec)) {
    const std::string name = e.path().filename().string();
    if (e.is_regular_file(ec) && isRecordingName(name)) names.push_back(name);
  }
  if (names.size() <= keep) return;
  std::sort(names.begin(), names.end());
  for (std::size_t i = 0; i + keep < names.size(); ++i) fs::remove(fs::path(dir) / names[i], ec);
}

}  // namespace vortaki
