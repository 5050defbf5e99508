// What the game's process holds once its window is up. Xvfb has no GPU, so
// GL would draw on the CPU: the window then draws into its own surface and
// must not keep GL's libraries or its rasteriser threads around.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/support/x_session.h"

namespace {

using namespace vortaki::testing;

class WindowResources : public XSession {};

std::string fileText(const std::string& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST_F(WindowResources, WithoutAGpuNoGlIsLoadedAndNoRasteriserThreadsRun) {
  startWindow({VORTAKI_BINARY_DIR "/vortaki"}, {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=/dev/null"});
  ASSERT_TRUE(waitFor([](const Picture& p) { return p.lit(0, 0, p.width, p.height) > 1000; }, 10s));
  const std::string proc = "/proc/" + std::to_string(game_);
  const std::string maps = fileText(proc + "/maps");
  ASSERT_FALSE(maps.empty());
  for (const char* library : {"libGLX", "libLLVM", "_dri.so"}) {
    EXPECT_EQ(maps.find(library), std::string::npos) << library << " is mapped";
  }
  for (const auto& task : std::filesystem::directory_iterator(proc + "/task")) {
    EXPECT_NE(fileText(task.path().string() + "/comm").rfind("llvmpipe", 0), 0u) << "a GL rasteriser thread runs";
  }
}

}  // namespace
