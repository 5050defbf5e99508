// The figures every picture tells of (where its aliens and the cannon stand,
// for a host's colour marks) against the picture itself, through a whole
// game won by the autoplayer: every face the picture shows is a figure of its
// colour, and every figure stands on what it says, so no mark would be left
// behind where an alien has gone.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/screens/screen_text.h"
#include "tests/support/autoplayer.h"
#include "tests/support/headless_machine.h"

namespace vortaki {
namespace {

using testing::AutoPlayer;
using testing::HeadlessMachine;
using testing::KeyDigit;
using testing::KeySpace;
using testing::TextMismatch;

std::uint8_t At(const Frame& f, int x, int y) { return f.pixels[static_cast<std::size_t>(y) * kScreenWidth + x]; }

// A pupil: a white centre with black left, right, above and below.
bool Pupil(const Frame& f, int x, int y) {
  return At(f, x, y) == 15 && At(f, x - 1, y) == 0 && At(f, x + 1, y) == 0 && At(f, x, y - 1) == 0 &&
         At(f, x, y + 1) == 0;
}

// The intact faces in the picture, found by their eyes, mouth and body: the
// boxes a figure must tell of.
std::vector<Figure> FacesIn(const Frame& f) {
  std::vector<Figure> faces;
  for (int y = 1; y + 40 < kScreenHeight; ++y) {
    for (int x = 1; x + 40 < kScreenWidth; ++x) {
      if (!Pupil(f, x + 10, y + 10) || !Pupil(f, x + 30, y + 10)) continue;
      if (At(f, x + 20, y + 30) != 15 || At(f, x + 20, y + 31) != 0 || At(f, x + 20, y + 32) != 15) continue;
      const std::uint8_t body = At(f, x + 20, y + 20);
      if (body >= 2 && body <= 5) faces.push_back(Figure{static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), 41, 41, body});
    }
  }
  return faces;
}

// The cannon's muzzle in an alien colour: the aim point on its path, with
// the ring of radius 10 around it in that colour.
std::optional<Figure> CannonIn(const Frame& f) {
  // Only on the play screen: its brown walls and the danger line.
  if (At(f, 219, 300) != 6 || At(f, 501, 300) != 6 || At(f, 230, 420) != 15) return std::nullopt;
  for (int x = 331; x <= 389; ++x) {
    const int y = 440 + std::abs(x - 360);
    const std::uint8_t c = At(f, x - 10, y);
    // Just inside the ring is black: no stretch of the line passes for a muzzle.
    const bool hollow = At(f, x - 9, y) != c && At(f, x + 9, y) != c && At(f, x, y - 9) != c;
    if (c >= 2 && c <= 5 && hollow && At(f, x + 10, y) == c && At(f, x, y - 10) == c && At(f, x, y) == c)
      return Figure{static_cast<std::int16_t>(x - 10), static_cast<std::int16_t>(y - 10), 21, 21, c};
  }
  return std::nullopt;
}

bool Overlaps(const Figure& a, const Figure& b) {
  return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

struct Seen {
  int pictures = 0, flying = 0, cannonMarked = 0, victoryAliens = 0;
};

// Checks one picture; returns what failed, empty when it holds.
std::string Check(const Frame& f, Seen& seen) {
  if (f.mode != ScreenMode::Graphics640x480) return f.figures.count == 0 ? "" : "figures off the graphics screen";
  ++seen.pictures;
  std::vector<Figure> aliens;
  for (const Figure& g : f.figures) {
    if (g.colour >= 2 && g.colour <= 5) aliens.push_back(g);
  }
  if (const std::optional<Figure> cannon = CannonIn(f)) {
    bool told = false;
    for (const Figure& g : f.figures) told |= g == *cannon;
    bool covered = false;  // a flight starts over the muzzle
    for (const Figure& g : f.figures) covered |= g.w == 41 && Overlaps(g, *cannon);
    if (!told && !covered)
      return "the cannon in colour " + std::to_string(cannon->colour) + " at " + std::to_string(cannon->centreX()) +
             "," + std::to_string(cannon->centreY()) + " is no figure";
  }
  for (const Figure& face : FacesIn(f)) {
    bool told = false;
    for (const Figure& g : f.figures) told |= g == face;
    if (!told) return "a face of colour " + std::to_string(face.colour) + " at " + std::to_string(face.x) + "," +
                      std::to_string(face.y) + " is no figure";
  }
  for (const Figure& g : aliens) {
    bool overlapped = false;
    for (const Figure& o : f.figures) overlapped |= !(o == g) && Overlaps(o, g);
    if (overlapped || g.centreY() < 0) continue;
    // Its body shows about its middle: the game-over's half-tone blacks every
    // other pixel, a flight crosses the white danger line under Xor.
    const int cx = g.centreX(), cy = g.centreY();
    bool body = false;
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) body |= At(f, cx + dx, cy + dy) == g.colour;
    if (!body)
      return "a figure of colour " + std::to_string(g.colour) + " at " + std::to_string(g.x) + "," +
             std::to_string(g.y) + " stands on attribute " + std::to_string(At(f, cx, cy));
    if (g.w == 21) ++seen.cannonMarked;
    else if ((g.y % 40) != 0 || g.x % 40 != 20) ++seen.flying;
  }
  return "";
}

TEST(ShownFigures, EveryFaceOfAWholeGameIsAFigureAndEveryFigureStandsOnItsAlien) {
  HeadlessMachine m;
  AutoPlayer player(m);
  const Screen& screen = m.machine.screen;
  auto shows = [&](int row, int column, const char* text) {
    return screen.mode() == ScreenMode::Graphics640x480 && TextMismatch(screen, row, column, text, 15).empty();
  };
  enum class Watch { Title, Playing, Victory, Done } watch = Watch::Title;
  player.onWatch([&] {
    switch (watch) {
      case Watch::Title:
        if (gs.introShown == 1 && shows(27, 39, "ZEP TALDOR (1997)")) {
          player.press(KeyDigit('1'));
          watch = Watch::Playing;
        }
        break;
      case Watch::Playing:
        if (gs.level == 7) watch = Watch::Victory;
        break;
      case Watch::Victory:
        if (shows(7, 1, "I'll give you thanks for playing this game!")) {
          player.press(KeySpace());
          watch = Watch::Done;
        }
        break;
      case Watch::Done:
        if (gs.introShown == 1 && shows(27, 39, "ZEP TALDOR (1997)")) player.press(KeyDigit('4'));
        break;
    }
  });

  // A picture every few milliseconds, as a host would take them.
  Seen seen;
  std::string firstFault;
  auto frame = std::make_unique<Frame>();
  constexpr Nanos kEvery = 7'000'000;
  std::function<void()> take = [&] {
    m.machine.screen.copyFrame(*frame);
    if (firstFault.empty()) {
      firstFault = Check(*frame, seen);
      if (!firstFault.empty()) firstFault += " at " + std::to_string(m.host.now()) + " ns";
    }
    if (watch == Watch::Victory) {
      for (const Figure& g : frame->figures) seen.victoryAliens += g.w == 41 && g.centreY() < 400;
    }
    if (!m.host.ended()) m.host.scheduleSnapshot(m.host.now() + kEvery, take);
  };
  m.host.scheduleSnapshot(0, take);

  ASSERT_TRUE(player.run(900)) << "stopped in watch " << static_cast<int>(watch);
  EXPECT_EQ(firstFault, "");
  EXPECT_GT(seen.pictures, 1000);
  EXPECT_GT(seen.flying, 0) << "no flying or falling alien was seen";
  EXPECT_GT(seen.cannonMarked, 0) << "no cannon in an alien colour was seen";
  EXPECT_GT(seen.victoryAliens, 0) << "no victory alien carried up";
}

}  // namespace
}  // namespace vortaki
