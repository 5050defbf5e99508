// The text console under any sequence of operations with any arguments:
// locate anywhere, any colour, any text (control characters, bytes above
// 127, runaway lengths), any number (NaN, infinities, denormals) printed and
// formatted, in either screen mode. Each gives its result or a GameError,
// never a crash, a hang or undefined behaviour, and the cursor stays on the page.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_values.h"
#include "host/headless/headless_host.h"
#include "services/screen.h"
#include "services/text_console.h"

namespace {

using namespace vortaki;
using fuzz::anyInt;
using fuzz::coordinate;

void step(FuzzedDataProvider& in, Screen& screen, TextConsole& text) {
  switch (in.ConsumeIntegralInRange(0, 5)) {
    case 0: screen.setMode(in.ConsumeBool() ? ScreenMode::Graphics640x480 : ScreenMode::Text80x25); break;
    case 1: text.locate(anyInt(in), anyInt(in)); break;
    case 2: text.setTextColour(anyInt(in)); break;
    case 3: text.printText(in.ConsumeRandomLengthString(200), in.ConsumeBool()); break;
    case 4: text.printNumber(coordinate(in), in.ConsumeBool()); break;
    case 5: {
      const std::string s = TextConsole::formatNumber(coordinate(in));
      if (s.size() < 2 || s.back() != ' ' || (s.front() != ' ' && s.front() != '-')) __builtin_trap();
      break;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  HeadlessHost host;
  Screen screen(host);
  TextConsole text(screen);
  fuzz::runSteps(in, 16, [&] { step(in, screen, text); }, [&] {
    const TextCursor& c = screen.cursor();
    const int rows = screen.mode() == ScreenMode::Text80x25 ? 25 : 30;
    if (c.row < 1 || c.row > rows || c.column < 1 || c.column > 81) __builtin_trap();
  });
  return 0;
}
