// The replay tool as a library: the whole of vortaki-replay behind one call,
// so tests run it in-process.
#pragma once

#include <iostream>
#include <string>
#include <vector>

namespace vortaki::replay {

inline constexpr int kExitDone = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

// `args` without the program name. `in` is read for "--keys -", `out`
// receives --help. Returns the exit status.
int runReplay(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err);

inline int runReplay(const std::vector<std::string>& args, std::ostream& err) {
  return runReplay(args, std::cin, std::cout, err);
}

}  // namespace vortaki::replay
