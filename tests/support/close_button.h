// What a window manager sends when the close button of a window is clicked:
// WM_DELETE_WINDOW, to the X window `window` on `display`.
#pragma once

#include <X11/Xlib.h>

#include <string>

namespace vortaki::testing {

inline bool pressCloseButton(const std::string& display, const std::string& window) {
  Display* x = XOpenDisplay(display.c_str());
  if (x == nullptr) return false;
  XEvent close{};
  close.xclient.type = ClientMessage;
  close.xclient.window = std::stoul(window);
  close.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
  close.xclient.format = 32;
  close.xclient.data.l[0] = static_cast<long>(XInternAtom(x, "WM_DELETE_WINDOW", False));
  close.xclient.data.l[1] = CurrentTime;
  XSendEvent(x, close.xclient.window, False, NoEventMask, &close);
  XFlush(x);
  XCloseDisplay(x);
  return true;
}

}  // namespace vortaki::testing
