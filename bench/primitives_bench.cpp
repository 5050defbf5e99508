// The primitives the game leans on, each beside the plain memory operation
// it should cost no more than, in the same run: bench/run reads the pairs
// (NAME and NAME/baseline) and reports their ratio against the target.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "bench/counting_allocator.h"
#include "host/headless/headless_host.h"
#include "host/picture/fit.h"
#include "host/picture/picture.h"
#include "host/picture/sharp_scaler.h"
#include "services/keyboard.h"
#include "services/screen.h"
#include "services/text_console.h"

namespace vortaki {
namespace {

constexpr std::size_t kPixels = std::size_t{kScreenWidth} * kScreenHeight;

// A screen in graphics mode with something on it, and a 41 x 41 image.
struct Bench {
  HeadlessHost host;
  Screen screen{host};
  TextConsole text{screen};
  ImageStore alien;
  Bench() {
    screen.setMode(ScreenMode::Graphics640x480);
    for (int y = 0; y < kScreenHeight; ++y) {
      screen.drawLine(0, static_cast<float>(y), 639, static_cast<float>(y), (y / 16 + y) % 15 + 1);
    }
    alien = screen.createImageStore(ImageStore::bytesNeeded(41, 41));
    screen.captureImage(100, 100, 140, 140, alien);
  }
};

// An Xor put and its undo in turn, as a flying alien does.
void put41Xor(benchmark::State& state) {
  Bench b;
  for (auto _ : state) {
    b.screen.putImage(300, 200, b.alien, PutAction::Xor);
    benchmark::ClobberMemory();
  }
}
void put41Pset(benchmark::State& state) {
  Bench b;
  int x = 0;
  for (auto _ : state) {
    b.screen.putImage(static_cast<float>(300 + (x ^= 1)), 200, b.alien, PutAction::Pset);  // always a change
    benchmark::ClobberMemory();
  }
}
// The 41 rows of 41 bytes, copied.
void put41Baseline(benchmark::State& state) {
  std::vector<std::uint8_t> screen(kPixels, 1), image(41 * 41, 2);
  for (auto _ : state) {
    for (int j = 0; j < 41; ++j) std::memcpy(&screen[static_cast<std::size_t>(200 + j) * kScreenWidth + 300], &image[j * 41u], 41);
    benchmark::ClobberMemory();
  }
}

// A clear of a screen whose first pixel is not black: every byte is written.
void clearScreen(benchmark::State& state) {
  Bench b;
  for (auto _ : state) {
    b.screen.setPixel(0, 0, 1);
    b.screen.clearScreen();
    benchmark::ClobberMemory();
  }
}
void clearBaseline(benchmark::State& state) {
  std::vector<std::uint8_t> screen(kPixels, 1);
  for (auto _ : state) {
    screen[0] = 1;
    std::memset(screen.data(), 0, kPixels);
    benchmark::ClobberMemory();
  }
}

// One scroll of the text window (29 rows of 16 pixel rows) over a full screen.
void textScroll(benchmark::State& state) {
  Bench b;
  std::vector<std::uint8_t> full(b.screen.pixelData(), b.screen.pixelData() + kPixels);
  for (auto _ : state) {
    state.PauseTiming();
    std::memcpy(b.screen.pixelData(), full.data(), kPixels);
    b.text.locate(29, 1);
    state.ResumeTiming();
    b.text.printText("", true);
    benchmark::ClobberMemory();
  }
}
void textScrollBaseline(benchmark::State& state) {
  Bench b;
  std::vector<std::uint8_t> full(b.screen.pixelData(), b.screen.pixelData() + kPixels), screen = full;
  constexpr std::size_t kRow = std::size_t{16} * kScreenWidth;
  for (auto _ : state) {
    state.PauseTiming();
    std::memcpy(screen.data(), full.data(), kPixels);
    state.ResumeTiming();
    std::memmove(screen.data(), screen.data() + kRow, 28 * kRow);
    std::memset(screen.data() + 28 * kRow, 0, kRow);
    benchmark::ClobberMemory();
  }
}

// The whole frame through the palette into 32-bit rows, at 1x and 2x.
void frameToXrgb(benchmark::State& state) {
  Bench b;
  const int scale = static_cast<int>(state.range(0));
  Frame frame;
  b.screen.copyFrame(frame);
  std::vector<std::uint8_t> page;
  const Picture picture = pictureOf(frame, page);
  std::vector<std::uint32_t> out(kPixels * static_cast<std::size_t>(scale * scale));
  const PixelRows target{reinterpret_cast<std::uint8_t*>(out.data()), kScreenWidth * scale * 4, kScreenWidth * scale,
                         kScreenHeight * scale};
  for (auto _ : state) {
    drawPicture(picture, target);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * out.size() * 4));
}
void frameToXrgbBaseline(benchmark::State& state) {
  const std::size_t bytes = kPixels * 4 * static_cast<std::size_t>(state.range(0) * state.range(0));
  std::vector<std::uint8_t> from(bytes, 1), to(bytes);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), bytes);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

// The picture into a full screen of w x h, as the window draws it there: by
// the fit rule ("fit": the sharp scale at 1366 x 768, 2x at 1920 x 1080), by
// the sharp scale at full height whatever the rule says ("sharp"), and by
// the largest whole factor that fits, the window's old way ("whole"). A
// picture whose every pixel differs from its neighbours: the sharp scale's
// worst case, where every seam blends.
struct FullScreen {
  std::vector<std::uint8_t> attributes = std::vector<std::uint8_t>(kPixels);
  Picture picture{attributes.data(), kScreenHeight, {}};
  std::vector<std::uint32_t> out;
  PixelRows target;
  explicit FullScreen(const benchmark::State& state) {
    for (std::size_t i = 0; i < kPixels; ++i) attributes[i] = static_cast<std::uint8_t>((i * 7 + i / kScreenWidth) % 16);
    for (std::size_t i = 0; i < picture.colours.size(); ++i) picture.colours[i] = 0xFF000000u | static_cast<std::uint32_t>(i * 0x0F0E0D);
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    out.assign(static_cast<std::size_t>(w) * h, 0);
    target = {reinterpret_cast<std::uint8_t*>(out.data()), w * 4, w, h};
  }
};
void frameFit(benchmark::State& state) {
  FullScreen f(state);
  const Fit fit = fitPicture(f.target.width, f.target.height, kScreenHeight);
  SharpScaler scaler;
  for (auto _ : state) {
    drawFitted(f.picture, f.target, fit, scaler);
    benchmark::ClobberMemory();
  }
  state.counters["sharp"] = fit.scale == 0;
}
void frameSharp(benchmark::State& state) {
  FullScreen f(state);
  const int w = f.target.height * kScreenWidth / kScreenHeight;
  const Fit fit{{(f.target.width - w) / 2, 0, w, f.target.height}, 0};
  SharpScaler scaler;
  for (auto _ : state) {
    drawFitted(f.picture, f.target, fit, scaler);
    benchmark::ClobberMemory();
  }
}
void frameWhole(benchmark::State& state) {
  FullScreen f(state);
  for (auto _ : state) {
    drawPicture(f.picture, f.target);
    benchmark::ClobberMemory();
  }
}

// A dispatch point with no handler due, and how often it allocates.
void dispatchPoint(benchmark::State& state) {
  HeadlessHost host;
  Keyboard keyboard{host};
  keyboard.trapsOn();
  const std::uint64_t before = allocationsSoFar();
  for (auto _ : state) {
    keyboard.dispatchPoint();
    benchmark::ClobberMemory();
  }
  state.counters["allocations"] =
      benchmark::Counter(static_cast<double>(allocationsSoFar() - before) / static_cast<double>(state.iterations()));
}

BENCHMARK(put41Xor)->Name("put41_xor");
BENCHMARK(put41Pset)->Name("put41_pset");
BENCHMARK(put41Baseline)->Name("put41/baseline");
BENCHMARK(clearScreen)->Name("clear");
BENCHMARK(clearBaseline)->Name("clear/baseline");
BENCHMARK(textScroll)->Name("scroll");
BENCHMARK(textScrollBaseline)->Name("scroll/baseline");
BENCHMARK(frameToXrgb)->Name("frame_xrgb")->Arg(1)->Arg(2);
BENCHMARK(frameToXrgbBaseline)->Name("frame_xrgb/baseline")->Arg(1)->Arg(2);
BENCHMARK(frameFit)->Name("frame_fit")->Args({1366, 768})->Args({1920, 1080});
BENCHMARK(frameSharp)->Name("frame_sharp")->Args({1366, 768})->Args({1920, 1080});
BENCHMARK(frameWhole)->Name("frame_whole")->Args({1366, 768})->Args({1920, 1080});
BENCHMARK(dispatchPoint)->Name("dispatch_point");

}  // namespace
}  // namespace vortaki
