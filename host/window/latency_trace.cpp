#include "host/window/latency_trace.h"

#include <chrono>
#include <cinttypes>
#include <cstdlib>

namespace vortaki {

namespace {

std::int64_t steadyNow() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

std::unique_ptr<LatencyTrace> LatencyTrace::fromEnvironment() {
  const char* path = std::getenv("VORTAKI_TRACE");
  if (path == nullptr || *path == '\0') return nullptr;
  std::FILE* file = std::fopen(path, "w");
  if (file == nullptr) {
    std::fprintf(stderr, "vortaki: cannot write the trace %s\n", path);
    return nullptr;
  }
  std::setvbuf(file, nullptr, _IOLBF, 0);  // each line out at once: a killed window keeps its trace
  return std::unique_ptr<LatencyTrace>(new LatencyTrace(file));
}

LatencyTrace::~LatencyTrace() { std::fclose(file_); }

// Stamped before the line is written: the write is not part of what is measured.
void LatencyTrace::key(int scancode) {
  const std::int64_t t = steadyNow();
  std::fprintf(file_, "key %" PRId64 " %d\n", t, scancode);
}

void LatencyTrace::take(std::int64_t emulated, std::uint64_t version) {
  const std::int64_t t = steadyNow();
  std::fprintf(file_, "take %" PRId64 " %" PRId64 " %" PRIu64 "\n", t, emulated, version);
}

void LatencyTrace::present(std::uint64_t version) {
  const std::int64_t t = steadyNow();
  std::fprintf(file_, "present %" PRId64 " %" PRIu64 "\n", t, version);
}

}  // namespace vortaki
