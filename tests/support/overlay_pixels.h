// The host's messages as a window test expects to see them: the overlay the
// host draws for them, and whether a capture of the window shows it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/picture/fit.h"
#include "host/picture/host_messages.h"
#include "tests/support/x_session.h"

namespace vortaki::testing {

// The overlay a host draws for these messages, at a picture's height: the
// corner's lines from the top (one held, then one said), the bottom line.
inline vortaki::Overlay messagesOverlay(int height, const std::vector<std::string>& corner, const std::string& line = "") {
  vortaki::HostMessages messages;
  if (!corner.empty()) messages.hold(corner.front());
  if (corner.size() > 1) messages.say(corner[1], 0);
  if (!line.empty()) messages.setLine(line, vortaki::HostMessages::kForever);
  vortaki::Overlay overlay(height);
  messages.draw(overlay, 0);
  return overlay;
}

// Whether the capture shows the overlay's ink wherever it has ink, placed
// as the fit rule places a picture of its height: the messages are there,
// whatever lies around them.
inline bool showsOverlay(const Picture& capture, const vortaki::Overlay& overlay) {
  const vortaki::Fit fit = vortaki::fitPicture(capture.width, capture.height, overlay.height());
  constexpr std::uint32_t kUntouched = 0x01020304u;
  std::vector<std::uint32_t> ink(static_cast<std::size_t>(capture.width) * capture.height, kUntouched);
  vortaki::composeOverlay(overlay, {reinterpret_cast<std::uint8_t*>(ink.data()), capture.width * 4, capture.width, capture.height},
                          fit.rect);
  int inked = 0;
  for (int y = 0; y < capture.height; ++y) {
    for (int x = 0; x < capture.width; ++x) {
      const std::uint32_t want = ink[static_cast<std::size_t>(y) * capture.width + x];
      if (want == kUntouched) continue;
      ++inked;
      if (capture.at(x, y) != (want & 0xFFFFFFu)) return false;
    }
  }
  return inked > 0;
}

}  // namespace vortaki::testing
