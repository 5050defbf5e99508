// vortaki-replay: the whole game on an emulated clock, headless. See --help.
#include <cerrno>
#include <csignal>
#include <iostream>
#include <streambuf>
#include <string>
#include <system_error>
#include <vector>

#include <unistd.h>

#include "host/files/temporaries.h"
#include "host/platform/platform.h"
#include "tools/replay/replay.h"

namespace {

// Standard input read straight from its descriptor. A read that fails (the
// descriptor closed, a directory behind it) throws, which leaves the stream
// bad: distinct from an empty script, which only reaches its end.
class StandardInput : public std::streambuf {
 protected:
  int_type underflow() override {
    ssize_t n;
    do n = ::read(STDIN_FILENO, buffer_, sizeof buffer_);
    while (n < 0 && errno == EINTR);
    if (n < 0) throw std::system_error(errno, std::generic_category(), "standard input");
    if (n == 0) return traits_type::eof();
    setg(buffer_, buffer_, buffer_ + n);
    return traits_type::to_int_type(buffer_[0]);
  }

 private:
  char buffer_[4096];
};

}  // namespace

int main(int argc, char** argv) {
  // Past a file-size limit a write then fails like on a full disk, and the
  // tool reports it, instead of the process being killed half-way.
#ifdef SIGXFSZ  // POSIX only: Windows has no file-size limit signal
  std::signal(SIGXFSZ, SIG_IGN);
#endif
  // Stopped half-way (Ctrl+C, a closed terminal), it leaves no temporary.
  vortaki::removeTemporariesOnSignals();
  StandardInput input;
  std::istream in(&input);
  const std::vector<std::string> args = vortaki::platform::arguments(argc, argv);
  return vortaki::replay::runReplay(args, in, std::cout, std::cerr);
}
