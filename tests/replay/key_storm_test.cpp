// Key storms: thousands of presses of every kind, far faster than anyone
// types, through whole runs of the program. Nothing may crash, hang or
// corrupt the state; the sanitizer builds run this too.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "tools/replay/replay.h"

namespace vortaki::replay {
namespace {

std::string StormScript(unsigned seed, int presses) {
  static const char* const kKeys[] = {"1",   "2",    "3",     "5",  "space", "kp4", "kp6", "kp8",
                                      "numlock", "left", "right", "enter", "esc", "f1", "shift", "a",
                                      "Z",   "9",    "0",     "backspace", "tab", "alt", "4"};
  std::mt19937 random(seed);
  std::exponential_distribution<double> gap(40.0);  // 40 presses a second on average
  std::uniform_int_distribution<std::size_t> pick(0, std::size(kKeys) - 2);  // "4" (quit) only by choice below
  std::ostringstream script;
  double t = 0;
  for (int i = 0; i < presses; ++i) {
    t += gap(random);
    const bool quit = random() % 500 == 0;
    char line[64];
    std::snprintf(line, sizeof line, "%.6f %s\n", t, quit ? "4" : kKeys[pick(random)]);
    script << line;
  }
  return script.str();
}

// The 108 numbers of the state's "grid" array.
std::vector<double> GridOf(const std::string& json) {
  std::vector<double> cells;
  const std::size_t start = json.find("\"grid\"");
  if (start == std::string::npos) return cells;
  std::size_t at = json.find('[', start) + 1;
  const std::size_t end = json.find(']', at);
  while (at < end) {
    std::size_t used = 0;
    cells.push_back(std::stod(json.substr(at, end - at), &used));
    at += used;
    while (at < end && (json[at] == ',' || json[at] == ' ' || json[at] == '\n')) ++at;
  }
  return cells;
}

TEST(KeyStorm, WholeRunsUnderAStormOfPressesEndCleanly) {
  const std::filesystem::path state = std::filesystem::temp_directory_path() / ("vortaki-key-storm-" + std::to_string(::getpid()) + ".json");
  for (unsigned seed = 1; seed <= 4; ++seed) {
    std::istringstream in(StormScript(seed, 4000));
    std::ostringstream out, err;
    const int status = runReplay({"--keys", "-", "--until", "100", "--state", "end=" + state.string()}, in, out, err);
    ASSERT_EQ(status, kExitDone) << "seed " << seed << ": " << err.str();
    std::ifstream file(state);
    const std::string json((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const std::vector<double> cells = GridOf(json);
    ASSERT_EQ(cells.size(), 108u) << "seed " << seed;
    for (std::size_t i = 0; i < cells.size(); ++i) {
      EXPECT_TRUE(cells[i] == static_cast<int>(cells[i]) && cells[i] >= 0 && cells[i] <= 15)
          << "seed " << seed << ": cell " << i << " holds " << cells[i];
    }
  }
  std::filesystem::remove(state);
}

}  // namespace
}  // namespace vortaki::replay
