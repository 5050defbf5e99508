// Runs code in a child process whose files may not grow past a limit, to see
// how a write that fails part-way is handled. SIGXFSZ is ignored in the
// child, so a write past the limit fails with EFBIG as on a full disk.
#pragma once

#include <functional>
#include <string>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vortaki::testing {

// The text `body` returns in the child, or "<child died>" if it did not
// finish normally.
inline std::string runWithFileSizeLimit(rlim_t bytes, const std::function<std::string()>& body) {
  int fds[2];
  if (::pipe(fds) != 0) return "<no pipe>";
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(fds[0]);
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{bytes, bytes};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    const std::string text = body();
    [[maybe_unused]] const auto written = ::write(fds[1], text.data(), text.size());
    ::_exit(0);
  }
  ::close(fds[1]);
  std::string text;
  char buffer[4096];
  for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
  ::close(fds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? text : "<child died>";
}

}  // namespace vortaki::testing
