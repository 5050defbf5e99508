// The remembered temporaries sit in fixed places that a signal handler can
// walk without locks or allocation.
#include "host/files/temporaries.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <set>

namespace vortaki {

namespace {

// At most this many files can be remembered at one time; the places are static storage, so the
// handler never allocates.
constexpr int kPlaces = 64;
constexpr std::size_t kLongestPath = 4096;
// A place goes from kFree through kFilling to kArmed and back to kFree. The handler unlinks armed
// places only, so a signal that lands while a path is half copied skips that place.
constexpr int kFree = 0, kFilling = 1, kArmed = 2;

struct Place {
  std::atomic<int> state{kFree};
  char path[kLongestPath];
};
// A lock-based atomic could hang the handler if the interrupted thread held its lock.
static_assert(std::atomic<int>::is_always_lock_free);

Place places[kPlaces];

extern "C" void removeThenEnd(int signal) {
  for (Place& place : places)
    if (place.state.load() == kArmed) ::unlink(place.path);
  // The handler was installed to run once: the signal now ends the process.
  ::raise(signal);
}

// The process id of a temporary's name ".NAME.tmpPID-N", or 0.
long ownerOf(const char* file) {
  // The last ".tmp" counts, since NAME may contain one itself: ".a.tmp1.tmp42-7" belongs to
  // process 42.
  const char* tmp = std::strstr(file, ".tmp");
  if (file[0] != '.' || tmp == nullptr || tmp == file + 1) return 0;
  while (const char* later = std::strstr(tmp + 1, ".tmp")) tmp = later;
  const char* p = tmp + 4;
  long pid = 0;
  for (; *p >= '0' && *p <= '9' && pid < 1'000'000'000; ++p) pid = pid * 10 + (*p - '0');
  if (pid <= 0 || *p != '-' || p[1] == '\0') return 0;
  for (++p; *p != '\0'; ++p)
    if (*p < '0' || *p > '9') return 0;
  return pid;
}

}  // namespace

std::string temporaryName(const std::string& directory, const std::string& name, long pid, unsigned n) {
  return directory + "." + name + ".tmp" + std::to_string(pid) + "-" + std::to_string(n);
}

int rememberTemporary(const std::string& path) {
  // A path of 4095 bytes is the longest that fits with its terminating zero.
  if (path.size() >= kLongestPath) return -1;
  for (int i = 0; i < kPlaces; ++i) {
    // Set afresh each round, because a failed exchange overwrites it with the state it found.
    int expected = kFree;
    if (places[i].state.compare_exchange_strong(expected, kFilling)) {
      std::memcpy(places[i].path, path.c_str(), path.size() + 1);
      places[i].state.store(kArmed);
      return i;
    }
  }
  return -1;
}

void forgetTemporary(int handle) {
  // The -1 of a full table is accepted and does nothing.
  if (handle >= 0 && handle < kPlaces) places[handle].state.store(kFree);
}

void removeTemporariesOnSignals() {
  struct sigaction action {};
  action.sa_handler = removeThenEnd;
  // The default action is back before the handler runs, so its raise() ends the process instead of
  // entering it again.
  action.sa_flags = SA_RESETHAND;
  sigemptyset(&action.sa_mask);
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) ::sigaction(signal, &action, nullptr);
}

void removeStaleTemporaries(const std::string& directory) {
  static std::mutex lock;
  static std::set<std::string> swept;
  {
    const std::lock_guard<std::mutex> hold(lock);
    // The folder is marked before the sweep, so a folder that cannot be opened is not tried again.
    if (!swept.insert(directory).second) return;
  }
  DIR* dir = ::opendir(directory.empty() ? "." : directory.c_str());
  if (dir == nullptr) return;
  while (const dirent* entry = ::readdir(dir)) {
    const long pid = ownerOf(entry->d_name);
    if (pid == 0 || pid == ::getpid()) continue;
    // A live process, or one of another user's, keeps its file.
    if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
    struct stat st {};
    // Links are not followed: one with a matching name is not a regular file and stays.
    if (::fstatat(::dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (S_ISREG(st.st_mode) && st.st_uid == ::geteuid()) ::unlinkat(::dirfd(dir), entry->d_name, 0);
  }
  ::closedir(dir);
}

}  // namespace vortaki
