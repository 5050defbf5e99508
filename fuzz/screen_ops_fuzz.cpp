// The screen under any sequence of drawing operations with any arguments:
// coordinates anywhere (NaN, infinities, huge values), any colour, palette
// value, store size and put action. Each gives its result or a GameError,
// never a crash, a hang or undefined behaviour.
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_values.h"
#include "host/headless/headless_host.h"
#include "services/screen.h"

namespace {

using namespace vortaki;
using fuzz::anyInt;
using fuzz::coordinate;

void step(FuzzedDataProvider& in, Screen& screen, ImageStore (&stores)[2]) {
  ImageStore& store = stores[in.ConsumeIntegralInRange(0, 1)];
  switch (in.ConsumeIntegralInRange(0, 13)) {
    case 0: screen.setMode(in.ConsumeBool() ? ScreenMode::Graphics640x480 : ScreenMode::Text80x25); break;
    case 1: screen.clearScreen(); break;
    case 2: screen.setPaletteEntry(anyInt(in), in.ConsumeIntegral<std::int32_t>()); break;
    case 3: screen.restorePalette(); break;
    case 4: screen.setPixel(coordinate(in), coordinate(in), anyInt(in)); break;
    case 5: screen.drawLine(coordinate(in), coordinate(in), coordinate(in), coordinate(in), anyInt(in)); break;
    case 6: screen.drawBox(coordinate(in), coordinate(in), coordinate(in), coordinate(in), anyInt(in)); break;
    case 7: screen.fillBox(coordinate(in), coordinate(in), coordinate(in), coordinate(in), anyInt(in)); break;
    case 8: screen.drawCircle(coordinate(in), coordinate(in), coordinate(in), anyInt(in)); break;
    case 9: {
      // Filled inside a box of its border colour, as the game fills: a fill
      // of the whole open screen costs milliseconds and finds nothing more.
      const float x = coordinate(in), y = coordinate(in);
      const int paint = anyInt(in), border = anyInt(in);
      const float r = static_cast<float>(in.ConsumeIntegralInRange(0, 40));
      try {
        screen.drawBox(x - r, y - r, x + r, y + r, border < 0 ? paint : border);
      } catch (const GameError&) {
      }
      screen.floodFill(x, y, paint, border);
      break;
    }
    case 10:
      store = screen.createImageStore(in.ConsumeBool() ? in.ConsumeIntegralInRange(-10, 160000) : anyInt(in));
      break;
    case 11: screen.releaseImage(store); break;
    case 12: screen.captureImage(coordinate(in), coordinate(in), coordinate(in), coordinate(in), store); break;
    case 13:
      screen.putImage(coordinate(in), coordinate(in), store, static_cast<PutAction>(in.ConsumeIntegralInRange(0, 4)));
      break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  HeadlessHost host;
  Screen screen(host);
  ImageStore stores[2];
  // A few operations an input: a whole-screen fill costs a millisecond, and
  // what matters is their arguments, not how many come in a row.
  fuzz::runSteps(in, 8, [&] { step(in, screen, stores); }, [] {});
  return 0;
}
