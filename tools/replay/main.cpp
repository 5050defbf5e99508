// vortaki-replay: the whole game on an emulated clock, headless. See --help.
#include <csignal>
#include <iostream>
#include <string>
#include <vector>

#include "tools/replay/replay.h"

int main(int argc, char** argv) {
  // Past a file-size limit a write then fails like on a full disk, and the
  // tool reports it, instead of the process being killed half-way.
  std::signal(SIGXFSZ, SIG_IGN);
  const std::vector<std::string> args(argv + 1, argv + argc);
  return vortaki::replay::runReplay(args, std::cin, std::cout, std::cerr);
}
