// The child asks SDL for a hidden window with a GL context and reads the
// name of what renders it.
#include "host/window/gl_probe.h"

#include <SDL.h>
#include <SDL_opengl.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace vortaki {

namespace {

constexpr int kAnswerTimeoutMs = 5000;

bool namesCpuRenderer(const char* name) {
  return std::strstr(name, "llvmpipe") != nullptr || std::strstr(name, "softpipe") != nullptr ||
         std::strstr(name, "swrast") != nullptr;
}

char probe() {
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return '?';
  // Hidden and nameless: nobody should see it or find it by the game's name.
  SDL_Window* window = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  if (window == nullptr || SDL_GL_CreateContext(window) == nullptr) return '?';
  using GetString = const unsigned char*(APIENTRY*)(unsigned int);
  auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  const auto* name = getString != nullptr ? reinterpret_cast<const char*>(getString(GL_RENDERER)) : nullptr;
  if (name == nullptr) return '?';
  return namesCpuRenderer(name) ? 'C' : 'G';
}

}  // namespace

GlProbe::GlProbe() {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) return;
  child_ = fork();
  if (child_ == 0) {
    // What the display and GL libraries print is theirs, not the game's.
    const int null = open("/dev/null", O_WRONLY);
    if (null >= 0) dup2(null, STDERR_FILENO);
    const char answer = probe();
    (void)!write(ends[1], &answer, 1);
    _exit(0);  // nothing of the parent's (buffers, exit handlers) runs here
  }
  close(ends[1]);
  if (child_ < 0) {
    close(ends[0]);
    return;
  }
  reply_ = ends[0];
}

GlProbe::~GlProbe() {
  if (reply_ >= 0) close(reply_);
  reap();
}

GlProbe::Answer GlProbe::answer() {
  if (answered_ || reply_ < 0) return answer_;
  answered_ = true;
  pollfd ready{reply_, POLLIN, 0};
  int polled = 0;
  do polled = poll(&ready, 1, kAnswerTimeoutMs);
  while (polled < 0 && errno == EINTR);
  char reply = '?';
  if (polled > 0 && read(reply_, &reply, 1) == 1) {
    answer_ = reply == 'C' ? Answer::OnCpu : reply == 'G' ? Answer::OnGpu : Answer::Unknown;
  }
  close(reply_);
  reply_ = -1;
  reap();
  return answer_;
}

void GlProbe::reap() {
  if (child_ <= 0) return;
  // A child stuck in a driver is not waited for.
  if (waitpid(child_, nullptr, WNOHANG) == 0) {
    kill(child_, SIGKILL);
    waitpid(child_, nullptr, 0);
  }
  child_ = -1;
}

}  // namespace vortaki
