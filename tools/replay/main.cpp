// vortaki-replay: the whole game on an emulated clock, headless. See --help.
#include <iostream>
#include <string>
#include <vector>

#include "tools/replay/replay.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  return vortaki::replay::runReplay(args, std::cin, std::cout, std::cerr);
}
