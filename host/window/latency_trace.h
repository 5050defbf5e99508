// The window's latency trace, for bench/latency: with VORTAKI_TRACE=FILE the
// window writes one line per event, each with the steady clock in
// nanoseconds, so the time from a key to the first picture showing it can
// be measured from outside. Off (no file, nothing written) by default.
//   key T SCANCODE      the main thread took the key's SDL event
//   take T EMULATED V   the game took a key press, at emulated time EMULATED,
//                       its screen at version V
//   present T V         a picture of screen version V was put on the window
// A picture "holds" a key's effect when its version is past the take's.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>

namespace vortaki {

class LatencyTrace {
 public:
  // The trace VORTAKI_TRACE names, or none.
  static std::unique_ptr<LatencyTrace> fromEnvironment();
  ~LatencyTrace();
  LatencyTrace(const LatencyTrace&) = delete;
  LatencyTrace& operator=(const LatencyTrace&) = delete;

  // Each may be called from any thread (stdio locks the file per call).
  void key(int scancode);
  void take(std::int64_t emulated, std::uint64_t version);
  void present(std::uint64_t version);

 private:
  explicit LatencyTrace(std::FILE* file) : file_(file) {}
  std::FILE* file_;
};

}  // namespace vortaki
