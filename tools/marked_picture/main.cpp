// vortaki-marked-picture KEYS SECONDS OUT.png: the game's picture at a moment
// of a key script, as the replay tool takes it (the first step boundary at or
// after SECONDS), with the colour marks over it as the window and the page
// show them. The docs' picture of the aid; the game's picture itself stays
// the replay tool's.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "host/picture/colour_marks.h"
#include "host/picture/overlay.h"
#include "host/picture/picture.h"
#include "host/png/png_writer.h"
#include "host/recording/emulated_seconds.h"
#include "host/recording/key_script.h"
#include "tools/replay/replay_run.h"

using namespace vortaki;

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: vortaki-marked-picture KEYS SECONDS OUT.png\n");
    return 2;
  }
  replay::ReplayOptions options;
  std::vector<TimedKey> keys;
  try {
    const replay::KeyScript script = replay::readKeyScriptFile(argv[1], "");
    keys = script.keys;
    if (script.clock) options.clock = *script.clock;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "vortaki-marked-picture: %s\n", e.what());
    return 2;
  }
  const std::optional<Nanos> when = replay::parseSeconds(argv[2]);
  if (!when) {
    std::fprintf(stderr, "vortaki-marked-picture: '%s' is no time in seconds\n", argv[2]);
    return 2;
  }
  options.until = *when + kNanosPerSecond;
  options.pngs.push_back({*when, argv[3]});

  bool written = false;
  replay::ReplaySinks sinks;
  sinks.picture = [&](std::size_t, const Frame& frame) {
    std::vector<std::uint8_t> page;
    const Picture picture = pictureOf(frame, page);
    std::vector<std::uint32_t> xrgb(static_cast<std::size_t>(kScreenWidth) * picture.height);
    const PixelRows rows{reinterpret_cast<std::uint8_t*>(xrgb.data()), kScreenWidth * 4, kScreenWidth, picture.height};
    drawPicture(picture, rows, 1);
    Overlay marks(picture.height);
    drawColourMarks(frame, marks);
    composeOverlay(marks, rows, PictureRect{0, 0, kScreenWidth, picture.height});
    std::vector<std::uint8_t> rgb;
    rgb.reserve(xrgb.size() * 3);
    for (const std::uint32_t p : xrgb) {
      rgb.push_back(static_cast<std::uint8_t>(p >> 16));
      rgb.push_back(static_cast<std::uint8_t>(p >> 8));
      rgb.push_back(static_cast<std::uint8_t>(p));
    }
    std::string error;
    written = writePng(argv[3], rgb, kScreenWidth, picture.height, error);
    if (!written) std::fprintf(stderr, "vortaki-marked-picture: %s\n", error.c_str());
  };
  replay::runProgram(options, keys, sinks);
  return written ? 0 : 1;
}
