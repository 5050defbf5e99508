// Runs code in a child process with devices of its own: the child enters a
// private mount namespace (a user namespace too when not root) and binds
// each device over a plain file of the test's, so a test can aim at a real
// /dev/null or /dev/full without ever touching the machine's /dev: a mount
// point cannot be replaced, and the mounts end with the child.
#pragma once

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace vortaki::testing {

struct DeviceBinding {
  std::string device;  // "/dev/null"
  std::string at;      // a file of the test's, made when missing
};

// The exit status of `body` in the child; -1 when the child cannot have
// mounts of its own (no namespaces here), with the reason in `why`.
inline int runWithDevices(const std::vector<DeviceBinding>& devices, const std::function<int()>& body, std::string& why) {
  int fds[2];
  if (::pipe(fds) != 0) {
    why = "no pipe";
    return -1;
  }
  const uid_t uid = ::getuid();
  const gid_t gid = ::getgid();
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(fds[0]);
    const auto failWith = [&](const std::string& reason) {
      [[maybe_unused]] const auto n = ::write(fds[1], reason.data(), reason.size());
      ::_exit(125);
    };
    const auto writeFile = [](const char* path, const std::string& text) {
      const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
      const bool ok = fd >= 0 && ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
      if (fd >= 0) ::close(fd);
      return ok;
    };
    if (uid != 0) {
      if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) failWith("cannot make a user and mount namespace");
      writeFile("/proc/self/setgroups", "deny");
      if (!writeFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1\n") ||
          !writeFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1\n"))
        failWith("cannot map the user into its namespace");
    } else if (::unshare(CLONE_NEWNS) != 0) {
      failWith("cannot make a mount namespace");
    }
    if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) failWith("cannot make the mounts private");
    for (const DeviceBinding& d : devices) {
      const int fd = ::open(d.at.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
      if (fd >= 0) ::close(fd);
      if (::mount(d.device.c_str(), d.at.c_str(), nullptr, MS_BIND, nullptr) != 0) failWith("cannot bind " + d.device);
    }
    ::close(fds[1]);
    ::_exit(body());
  }
  ::close(fds[1]);
  char buffer[256];
  const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
  ::close(fds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  if (n > 0) {
    why = std::string(buffer, static_cast<std::size_t>(n));
    return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace vortaki::testing
