// The display the game opens its window on, found from the environment.
#include "host/window/window_startup.h"

#include <SDL.h>
#include <X11/Xlib.h>
#include <dlfcn.h>
#include <signal.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace vortaki {

namespace {

// The variable's value, or null when it is unset or empty.
const char* setting(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? value : nullptr;
}

std::string lostDisplayMessage;

int displayLost(Display*) {
  // Xlib would print its own words and call exit() under the game thread's feet.
  const ssize_t written = write(STDERR_FILENO, lostDisplayMessage.data(), lostDisplayMessage.size());
  (void)written;
  _exit(1);
}

}  // namespace

std::string chooseVideoDriver() {
  // The window's class is the desktop entry's name, so that the desktop
  // shows the entry's icon and name for it.
  setenv("SDL_VIDEO_X11_WMCLASS", "vortaki", 0);
  setenv("SDL_VIDEO_WAYLAND_WMCLASS", "vortaki", 0);
  if (setting("SDL_VIDEODRIVER") != nullptr) return {};
  const char* x11 = setting("DISPLAY");
  const char* wayland = setting("WAYLAND_DISPLAY");
  if (x11 == nullptr && wayland == nullptr) return "no display: neither DISPLAY nor WAYLAND_DISPLAY is set";
  SDL_SetHint(SDL_HINT_VIDEODRIVER, x11 != nullptr && wayland != nullptr ? "x11,wayland" : x11 != nullptr ? "x11" : "wayland");
  return {};
}

std::string videoFailure() {
  if (const char* driver = setting("SDL_VIDEODRIVER")) {
    return std::string("cannot start the video driver '") + driver + "': " + SDL_GetError();
  }
  std::string reason = "cannot open a window:";
  if (const char* x11 = setting("DISPLAY")) reason += std::string(" no connection to the X server at DISPLAY=") + x11;
  if (const char* wayland = setting("WAYLAND_DISPLAY")) {
    if (setting("DISPLAY") != nullptr) reason += ", and";
    reason += std::string(" no Wayland compositor answers at WAYLAND_DISPLAY=") + wayland;
  }
  return reason;
}

LibraryNoiseMuted::LibraryNoiseMuted() : saved_(dup(STDERR_FILENO)) {
  std::fflush(stderr);
  const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (saved_ >= 0 && null >= 0) dup2(null, STDERR_FILENO);
  if (null >= 0) close(null);
}

LibraryNoiseMuted::~LibraryNoiseMuted() {
  if (saved_ < 0) return;
  std::fflush(stderr);
  dup2(saved_, STDERR_FILENO);
  close(saved_);
}

void exitWhenDisplayGoes() {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver == nullptr || std::strcmp(driver, "x11") != 0) return;
  // SDL loads Xlib itself; reach it where SDL has it.
  void* xlib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
  if (xlib == nullptr) return;
  using SetHandler = XIOErrorHandler (*)(XIOErrorHandler);
  auto setHandler = reinterpret_cast<SetHandler>(dlsym(xlib, "XSetIOErrorHandler"));
  if (setHandler != nullptr) {
    const char* display = setting("DISPLAY");
    lostDisplayMessage = std::string("vortaki: lost the X server at DISPLAY=") + (display != nullptr ? display : "?") + "\n";
    setHandler(&displayLost);
  }
  dlclose(xlib);
}

namespace {

// SDL turns SIGTERM alone (and SIGINT) into its quit event.
extern "C" void endAsOnTerminate(int) { raise(SIGTERM); }

}  // namespace

void endOnHangUpAndQuit() {
  struct sigaction terminate {};
  terminate.sa_handler = endAsOnTerminate;
  terminate.sa_flags = SA_RESTART;
  sigemptyset(&terminate.sa_mask);
  sigaction(SIGHUP, &terminate, nullptr);
  sigaction(SIGQUIT, &terminate, nullptr);
  signal(SIGXFSZ, SIG_IGN);
  signal(SIGPIPE, SIG_IGN);
}

}  // namespace vortaki
