// Recording a game played in the window as it goes: a key script with its
// header line (host/recording/key_script.h), one line for each press at the
// emulated nanosecond the game took it, each line written out at once, so
// that a crash or a closed window loses nothing recorded before it.
#pragma once

#include <ctime>
#include <memory>
#include <string>

#include "seam/host.h"
#include "host/recording/key_script.h"

namespace vortaki {

class RecordingFile {
 public:
  // Starts a recording at `path` (host/files/safe_file.h): the header is
  // written beside it and renamed over an older file, which is so replaced
  // whole, with its mode; a link is followed, and a device or a pipe is
  // written in place. Null, with `error` set, when it cannot be.
  static std::unique_ptr<RecordingFile> start(const std::string& path, TimeOfDay clock, std::string& error);
  // Starts a new recording in `dir` for a game started at `when` (local
  // time): YYYYMMDD-HHMMSS.keys, or -2, -3 ... before .keys when that name
  // is taken, the name claimed as the file is made.
  static std::unique_ptr<RecordingFile> startNew(const std::string& dir, std::time_t when, TimeOfDay clock,
                                                 std::string& error);
  const std::string& path() const { return path_; }
  ~RecordingFile();
  RecordingFile(const RecordingFile&) = delete;
  RecordingFile& operator=(const RecordingFile&) = delete;

  // A press the game took at emulated time `at` (the game thread). A write
  // that fails ends the recording with one message.
  void press(Nanos at, const KeyEvent& key);
  // The game was stopped (the window closed) at emulated time `at`: the last line.
  void stopped(Nanos at);

 private:
  RecordingFile(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
  int write(const std::string& text);  // 0, or the error number

  int fd_;
  std::string path_;
  replay::RecordingWriter writer_;
};

// Where `record = yes` keeps recordings: $XDG_STATE_HOME/vortaki/recordings,
// else ~/.local/state/vortaki/recordings (on Windows
// %LOCALAPPDATA%\vortaki\recordings), made when missing. Empty (with
// `error` set) when neither gives an absolute path or it cannot be made.
std::string recordingsDirectory(std::string& error);

// Removes the oldest recordings in `dir` (by name, which is by time) beyond
// the newest `keep`: only files named as startNew names them.
void pruneRecordings(const std::string& dir, std::size_t keep);

inline constexpr std::size_t kRecordingsKept = 50;

}  // namespace vortaki
