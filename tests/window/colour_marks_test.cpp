// The colour marks in the real window (Xvfb), on a stage of four colours: a
// recorded game shown again with --colour-marks, paused before and after its
// shots. The window's pixels read back carry each alien's mark and are the
// game's own picture everywhere else; the game's picture (Alt+S, the replay
// tool's PNG of the same moment) is the same with the aid on or off.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "host/picture/colour_marks.h"
#include "seam/pacing_costs.h"
#include "tests/support/x_session.h"

namespace {

using namespace vortaki::testing;
using vortaki::colourMarkInk;
using vortaki::Ink;
using vortaki::kColourMarkSize;
using vortaki::testing::Picture;
namespace fs = std::filesystem;

constexpr int kPause = 127;

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The default palette's alien colours as the window shows them.
int colourOf(std::uint32_t rgb) {
  switch (rgb) {
    case 0x00AA00: return 2;
    case 0x00AAAA: return 3;
    case 0xAA0000: return 4;
    case 0xAA00AA: return 5;
    default: return 0;
  }
}

struct Face {
  int x, y, colour;  // the middle
  auto operator<=>(const Face&) const = default;
};

// The intact faces of alien colours: two pupils (white, with black left,
// right, above and below) 20 pixels apart, the body's colour between them.
std::vector<Face> facesIn(const Picture& p) {
  const auto pupil = [&](int x, int y) {
    return p.at(x, y) == 0xFFFFFF && p.at(x - 1, y) == 0 && p.at(x + 1, y) == 0 && p.at(x, y - 1) == 0 && p.at(x, y + 1) == 0;
  };
  std::vector<Face> faces;
  for (int y = 1; y + 40 < p.height; ++y) {
    for (int x = 1; x + 40 < p.width; ++x) {
      if (!pupil(x + 10, y + 10) || !pupil(x + 30, y + 10)) continue;
      if (const int c = colourOf(p.at(x + 20, y + 4)); c != 0) faces.push_back({x + 20, y + 20, c});
    }
  }
  return faces;
}

// The cannon's muzzle when it is drawn in an alien colour: the aim point on
// its path y = 440 + |x - 360|, with the ring of radius 10 around it.
std::optional<Face> cannonIn(const Picture& p) {
  for (int x = 331; x <= 389; ++x) {
    const int y = 440 + std::abs(x - 360);
    const int c = colourOf(p.at(x - 10, y));
    // Just inside the ring is black: no stretch of the line passes for a muzzle.
    const bool hollow = colourOf(p.at(x - 9, y)) != c && colourOf(p.at(x + 9, y)) != c && colourOf(p.at(x, y - 9)) != c;
    if (c != 0 && hollow && colourOf(p.at(x + 10, y)) == c && colourOf(p.at(x, y - 10)) == c && colourOf(p.at(x, y)) == c) {
      return Face{x, y, c};
    }
  }
  return std::nullopt;
}

// What is wrong with `window` against the game's own picture `game`: every
// face and the cannon carry their colour's mark, and every other pixel is the game's.
std::string marksWrong(const Picture& window, const Picture& game) {
  if (window.width != game.width || window.height != game.height) return "sizes differ";
  std::vector<int> expected(static_cast<std::size_t>(game.width) * game.height, -1);
  std::vector<Face> marked = facesIn(game);
  const std::optional<Face> cannon = cannonIn(game);
  if (cannon) marked.push_back(*cannon);
  // A shot just launched lies Xor-ed over the cannon, and the pixels show
  // neither, though the window rightly marks both: their corner is not judged.
  const auto launching = [&](int x, int y) { return !cannon && x >= 300 && x < 420 && y >= 400; };
  for (const Face& f : marked) {
    for (int y = 0; y < kColourMarkSize; ++y) {
      for (int x = 0; x < kColourMarkSize; ++x) {
        const Ink ink = colourMarkInk(f.colour, x, y);
        if (ink == Ink::None) continue;
        const int px = f.x - kColourMarkSize / 2 + x, py = f.y - kColourMarkSize / 2 + y;
        expected[static_cast<std::size_t>(py) * game.width + px] = ink == Ink::White ? 0xFFFFFF : 0;
      }
    }
  }
  int wrong = 0;
  std::string first;
  for (int y = 0; y < game.height; ++y) {
    for (int x = 0; x < game.width; ++x) {
      const int e = expected[static_cast<std::size_t>(y) * game.width + x];
      const std::uint32_t want = e >= 0 ? static_cast<std::uint32_t>(e) : game.at(x, y);
      if (window.at(x, y) != want && !launching(x, y) && wrong++ == 0) first = std::to_string(x) + "," + std::to_string(y);
    }
  }
  return wrong == 0 ? "" : std::to_string(wrong) + " pixels wrong, the first at " + first;
}

class ColourMarksInXvfb : public XSession {
 protected:
  void SetUp() override {
    XSession::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    dir_ = fs::path(home_) / "marks";
    fs::create_directories(dir_);
    // The test suite's won game up to two shots into stage 5 and a few more.
    std::istringstream keys(readFile(VORTAKI_SOURCE_DIR "/docs/screenshots/victory.keys"));
    std::ofstream out(recording_);
    out << "# vortaki recording clock=12:00:00.00 costs=" << vortaki::pacing::kCostTableVersion << "\n";
    for (std::string line; std::getline(keys, line);) {
      if (!line.empty() && line[0] != '#' && std::stod(line) < 83.0) out << line << "\n";
    }
  }

  static bool shows(const Picture& p, int colour) {
    for (const Face& f : facesIn(p))
      if (f.colour == colour) return true;
    return false;
  }

  // Shows the recording (at its own speed: held Tab runs the whole game in
  // a moment) with `settings` in the settings file until `wanted` shows, and
  // pauses it there. The host's messages are off: "paused" would cover the picture.
  void showUntil(const std::string& settings, const std::function<bool(const Picture&)>& wanted) {
    fs::create_directories(fs::path(home_) / "config" / "vortaki");
    std::ofstream(fs::path(home_) / "config" / "vortaki" / "vortaki.ini") << "overlay = no\n" << settings;
    const std::vector<std::string> args = {VORTAKI_BINARY_DIR "/vortaki", "--play", recording_.string(), "--scale", "1"};
    startWindow(args, {"SDL_AUDIODRIVER=dummy", "VORTAKI_STATE_AT_EXIT=" + (dir_ / "state.json").string(),
                       "XDG_PICTURES_DIR=" + (dir_ / "shots").string()});
    ASSERT_TRUE(waitFor(wanted, 120s)) << "the picture waited for did not come";
    pause();
  }

  void pause() {
    key(kPause);
    ASSERT_TRUE(waitFor([&](const Picture&) { return title() == "VORTAKI (paused)"; }, 5s));
  }
  std::string title() const {
    std::string t = runCommand(onDisplay("xdotool getwindowname " + window_));
    while (!t.empty() && t.back() == '\n') t.pop_back();
    return t;
  }

  // What is wrong with the paused window against `game` marked (or, with
  // `marked` false, `game` itself), once the window has caught up with the pause.
  std::string windowAgainst(const Picture& game, bool marked) const {
    std::string wrong = "no picture";
    for (const auto until = SteadyClock::now() + 10s; SteadyClock::now() < until;) {
      const Picture shown = capture();
      wrong = marked ? marksWrong(shown, game) : (shown.rgb == game.rgb ? "" : "not the game's picture");
      if (wrong.empty()) break;
      std::this_thread::sleep_for(100ms);
    }
    return wrong;
  }

  // Alt+S: the game's own picture of the paused moment.
  Picture screenshot() {
    fs::remove_all(dir_ / "shots");
    fs::create_directories(dir_ / "shots");
    runCommand(onDisplay("xdotool key --window " + window_ + " alt+s"));
    for (int i = 0; i < 100; ++i) {
      std::this_thread::sleep_for(100ms);
      for (const auto& e : fs::directory_iterator(dir_ / "shots")) {
        if (e.path().filename().string().starts_with("vortaki-")) {
          return parsePpm(runCommand("convert '" + e.path().string() + "' ppm:-"));
        }
      }
    }
    return {};
  }

  // The game's picture of a paused moment at which nothing moves: the
  // cannon shows and every alien found stands in its cell. A moving alien
  // may be paused between its two places, a step behind the game's state,
  // and one falling past another hides them both from the pixels: so the
  // game goes on until nothing moves, and pauses again.
  static bool still(const Picture& p) {
    for (const Face& f : facesIn(p))
      if ((f.x - 200) % 40 != 0 || (f.y - 20) % 40 != 0) return false;
    return cannonIn(p).has_value();
  }
  Picture stillScreenshot() {
    Picture shot = screenshot();
    for (int tries = 0; tries < 10 && shot.width == 640 && !still(shot); ++tries) {
      key(kPause);
      EXPECT_TRUE(waitFor(still, 30s)) << "nothing stood still";
      pause();
      shot = screenshot();
    }
    EXPECT_TRUE(still(shot)) << "no paused moment at which nothing moved";
    return shot;
  }

  // Esc ends the show in its state: the replay tool's picture of that moment.
  Picture endAndReplay() {
    runCommand(onDisplay("xdotool key --window " + window_ + " Escape"));
    EXPECT_EQ(waitExit(game_, std::chrono::milliseconds(10'000)), 0);
    game_ = -1;
    const std::string state = readFile(dir_ / "state.json");
    const std::size_t at = state.find("\"time\": ");
    if (at == std::string::npos) {
      ADD_FAILURE() << "no state at exit";
      return {};
    }
    const std::string time = state.substr(at + 8, state.find(',', at) - at - 8);
    const fs::path png = dir_ / "replayed.png";
    const std::string command = std::string(VORTAKI_BINARY_DIR "/vortaki-replay") + " --keys " + recording_.string() +
                                " --until " + time + " --png end=" + png.string() + " 2>/dev/null";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return parsePpm(runCommand("convert '" + png.string() + "' ppm:-"));
  }

  fs::path dir_;
  fs::path recording_ = fs::path(::testing::TempDir()) / ("vortaki-marks-" + std::to_string(getpid()) + ".keys");
};

TEST_F(ColourMarksInXvfb, EachAlienOfAFourColourStageCarriesItsMarkBeforeAndAfterFlightsAndFalls) {
  // Stage 5: its first magenta alien.
  showUntil("colour_marks = yes\n", [](const Picture& p) { return shows(p, 5); });
  if (HasFatalFailure()) return;
  const Picture game = screenshot();
  ASSERT_EQ(game.width, 640) << "no screenshot";
  std::set<int> colours;
  for (const Face& f : facesIn(game)) colours.insert(f.colour);
  EXPECT_EQ(colours, (std::set<int>{2, 3, 4, 5})) << "not the stage's four colours";
  EXPECT_EQ(windowAgainst(game, true), "");

  // The recorded shots at the speed they were played: each picture's faces
  // carry their marks as they fly and fall. A face found unmarked must be
  // marked, or gone, within two seconds: an alien falling past a stuck one
  // lays its mark over its neighbour's for a frame or two, and a capture may
  // read a present half-way. An alien that stays without its mark is a fault.
  key(kPause);
  const auto unmarked = [](const Picture& p, const Face& f) {
    for (int y = 0; y < kColourMarkSize; ++y)
      for (int x = 0; x < kColourMarkSize; ++x) {
        const Ink ink = colourMarkInk(f.colour, x, y);
        const std::uint32_t shown = p.at(f.x - kColourMarkSize / 2 + x, f.y - kColourMarkSize / 2 + y);
        if (ink != Ink::None && shown != (ink == Ink::White ? 0xFFFFFFu : 0u)) return true;
      }
    return false;
  };
  std::set<Face> moving;
  for (const auto until = SteadyClock::now() + 12s; SteadyClock::now() < until;) {
    const Picture p = capture();
    if (p.width != 640) continue;
    for (const Face& f : facesIn(p)) {
      if (!unmarked(p, f)) continue;
      const auto markedOrGone = [&](const Picture& q) {
        const std::vector<Face> faces = facesIn(q);
        return std::find(faces.begin(), faces.end(), f) == faces.end() || !unmarked(q, f);
      };
      EXPECT_TRUE(waitFor(markedOrGone, 2s))
          << "an alien of colour " << f.colour << " at " << f.x << "," << f.y << " stands without its mark";
    }
    for (const Face& f : facesIn(p)) {
      if ((f.x - 200) % 40 != 0 || (f.y - 20) % 40 != 0) moving.insert(f);
    }
  }
  EXPECT_GE(moving.size(), 5u) << "too few flying or falling aliens seen";

  // After them, none is left where an alien has gone.
  pause();
  const Picture after = stillScreenshot();
  EXPECT_EQ(windowAgainst(after, true), "");
  EXPECT_TRUE(after.rgb == endAndReplay().rgb) << "the aid changed the game's own picture";
}

TEST_F(ColourMarksInXvfb, WithoutTheAidTheWindowIsTheReplaysPictureOfTheSameMoment) {
  // Stage 1 in play.
  showUntil("", [](const Picture& p) { return shows(p, 2); });
  if (HasFatalFailure()) return;
  const Picture game = screenshot();
  EXPECT_EQ(windowAgainst(game, false), "");
  EXPECT_TRUE(game.rgb == endAndReplay().rgb) << "not the replay's picture of the moment";
}

}  // namespace
