// vortaki-icons ICON_DIR SOURCE: the game's icon, drawn by the game's own
// alien face routine on the emulated screen and scaled to the desktop's
// sizes. Writes ICON_DIR/NxN/apps/vortaki.png (hicolor sizes 16..256, RGBA,
// transparent around the face) and SOURCE, the C++ array of the window icon.
// The same build gives the same bytes.
#include <png.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "game/game_state.h"
#include "game/steps.h"
#include "host/headless/headless_host.h"
#include "host/picture/colours.h"
#include "screens/play_screen.h"
#include "services/machine.h"

namespace vortaki {
namespace {

constexpr int kFace = 41;         // the face fills a 41 x 41 square
constexpr int kFaceColour = 10;   // light green
constexpr int kWindowIconSize = 64;
constexpr int kSizes[] = {16, 32, 48, 64, 128, 256};

struct Rgba {
  std::uint8_t r = 0, g = 0, b = 0, a = 0;
};
using Image = std::vector<Rgba>;  // row-major, square

// The face through the palette; the black around it, reached from the
// corners, is transparent (the pupils stay black).
Image drawFace() {
  HeadlessHost host;
  Machine machine(host);
  MachineBinding binding(machine);
  ResetGameState();
  SetMode(ScreenMode::Graphics640x480);
  DrawFace(kFaceColour);
  const Screen& screen = machine.screen;

  Image face(kFace * kFace);
  std::vector<bool> outside(face.size(), false);
  std::vector<int> todo = {0, kFace - 1, kFace * (kFace - 1), kFace * kFace - 1};
  while (!todo.empty()) {
    const int i = todo.back();
    todo.pop_back();
    const int x = i % kFace, y = i / kFace;
    if (outside[i] || screen.pixel(x, y) != 0) continue;
    outside[i] = true;
    if (x > 0) todo.push_back(i - 1);
    if (x < kFace - 1) todo.push_back(i + 1);
    if (y > 0) todo.push_back(i - kFace);
    if (y < kFace - 1) todo.push_back(i + kFace);
  }
  for (int i = 0; i < kFace * kFace; ++i) {
    if (outside[i]) continue;
    const Rgb6 c = screen.paletteEntry(screen.pixel(i % kFace, i / kFace));
    face[i] = {dacLevelTo8Bit(c.r), dacLevelTo8Bit(c.g), dacLevelTo8Bit(c.b), 255};
  }
  return face;
}

// The face at size x size: 4 x 4 samples a pixel, averaged with their alpha,
// so big icons keep the face's pixels sharp and small ones stay smooth.
Image scale(const Image& face, int size) {
  constexpr int kSub = 4;
  Image out(static_cast<std::size_t>(size) * size);
  for (int oy = 0; oy < size; ++oy) {
    for (int ox = 0; ox < size; ++ox) {
      int r = 0, g = 0, b = 0, a = 0;
      for (int j = 0; j < kSub; ++j) {
        for (int i = 0; i < kSub; ++i) {
          const int sx = ((kSub * ox + i) * 2 + 1) * kFace / (2 * kSub * size);
          const int sy = ((kSub * oy + j) * 2 + 1) * kFace / (2 * kSub * size);
          const Rgba p = face[static_cast<std::size_t>(sy) * kFace + sx];
          r += p.r * p.a, g += p.g * p.a, b += p.b * p.a, a += p.a;
        }
      }
      Rgba& o = out[static_cast<std::size_t>(oy) * size + ox];
      o.a = static_cast<std::uint8_t>((a + kSub * kSub / 2) / (kSub * kSub));
      if (a > 0) {
        o.r = static_cast<std::uint8_t>((r + a / 2) / a);
        o.g = static_cast<std::uint8_t>((g + a / 2) / a);
        o.b = static_cast<std::uint8_t>((b + a / 2) / a);
      }
    }
  }
  return out;
}

bool writePngRgba(const std::filesystem::path& path, const Image& image, int size) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  bool ok = info != nullptr;
  if (ok && setjmp(png_jmpbuf(png)) == 0) {
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(size), static_cast<png_uint_32>(size), 8, PNG_COLOR_TYPE_RGBA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < size; ++y) {
      png_write_row(png, reinterpret_cast<png_const_bytep>(image.data() + static_cast<std::size_t>(y) * size));
    }
    png_write_end(png, nullptr);
  } else {
    ok = false;
  }
  png_destroy_write_struct(&png, &info);
  return std::fclose(file) == 0 && ok;
}

bool writeSource(const std::filesystem::path& path, const Image& image) {
  std::ofstream out(path, std::ios::trunc);
  out << "// Made by vortaki-icons from the alien face: the window's icon.\n"
         "#include \"host/window/window_icon.h\"\n\n"
         "namespace vortaki {\n\n"
         "const int kWindowIconSize = "
      << kWindowIconSize
      << ";\n\n"
         "// ARGB8888, row-major.\n"
         "const std::uint32_t kWindowIcon[] = {\n";
  for (std::size_t i = 0; i < image.size(); ++i) {
    const Rgba p = image[i];
    char word[16];
    std::snprintf(word, sizeof word, "0x%02X%02X%02X%02Xu,", p.a, p.r, p.g, p.b);
    out << (i % 6 == 0 ? "    " : " ") << word << (i % 6 == 5 || i + 1 == image.size() ? "\n" : "");
  }
  out << "};\n\n}  // namespace vortaki\n";
  return static_cast<bool>(out);
}

}  // namespace
}  // namespace vortaki

int main(int argc, char** argv) {
  using namespace vortaki;
  if (argc != 3) {
    std::fprintf(stderr, "usage: vortaki-icons ICON_DIR SOURCE\n");
    return 2;
  }
  const Image face = drawFace();
  for (const int size : kSizes) {
    const std::string name = std::to_string(size) + "x" + std::to_string(size);
    const std::filesystem::path dir = std::filesystem::path(argv[1]) / name / "apps";
    std::filesystem::create_directories(dir);
    if (!writePngRgba(dir / "vortaki.png", scale(face, size), size)) {
      std::fprintf(stderr, "vortaki-icons: cannot write %s\n", (dir / "vortaki.png").c_str());
      return 1;
    }
  }
  if (!writeSource(argv[2], scale(face, kWindowIconSize))) {
    std::fprintf(stderr, "vortaki-icons: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
