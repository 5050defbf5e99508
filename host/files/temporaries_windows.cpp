// Temporaries on Windows. A console's Ctrl+C ends the replay tool without a
// signal handler of POSIX's kind, and a running program's files cannot be
// told from a dead one's by its process id alone, so nothing is removed
// behind the writer's back: a SafeFile removes its own temporary whenever
// it fails or is destroyed.
#include "host/files/temporaries.h"

namespace vortaki {

std::string temporaryName(const std::string& directory, const std::string& name, long pid, unsigned n) {
  return directory + "." + name + ".tmp" + std::to_string(pid) + "-" + std::to_string(n);
}

int rememberTemporary(const std::string&) { return -1; }
void forgetTemporary(int) {}
void removeTemporariesOnSignals() {}
void removeStaleTemporaries(const std::string&) {}

}  // namespace vortaki
