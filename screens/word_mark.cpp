// The word-mark as data, and the routine that draws it in its five passes:
// outlines, fills, counters, relief, then the underline bar.
#include "screens/word_mark.h"

#include <iterator>
#include <cstdint>

#include "game/steps.h"

namespace vortaki {

namespace {

// Pixel coordinates are the machine's signed 16-bit integers.
struct Segment {
  std::int16_t x1, y1, x2, y2;
};
struct Point {
  std::int16_t x, y;
};

constexpr int kLetterColour = 9;   // light blue
constexpr int kReliefColour = 3;   // cyan
constexpr int kCounterColour = 0;  // black

// Letters stand on y 17..47; each outline is one closed polygon, so a fill
// seeded inside stays inside its letter.
constexpr Segment kOutlines[] = {
    // V, pointed at the bottom
    {64, 17, 71, 17}, {71, 17, 75, 33}, {75, 33, 79, 17}, {79, 17, 86, 17}, {86, 17, 75, 47}, {75, 47, 64, 17},
    // O, a long hexagon
    {98, 17, 111, 17}, {111, 17, 116, 32}, {116, 32, 111, 47}, {111, 47, 98, 47}, {98, 47, 93, 32},
    {93, 32, 98, 17},
    // R: stem, bowl narrowing to the waist, diagonal leg
    {123, 17, 146, 17}, {146, 17, 140, 31}, {140, 31, 146, 47}, {146, 47, 138, 47}, {138, 47, 130, 35},
    {130, 35, 130, 47}, {130, 47, 123, 47}, {123, 47, 123, 17},
    // T
    {153, 17, 176, 17}, {176, 17, 176, 24}, {176, 24, 168, 24}, {168, 24, 168, 47}, {168, 47, 161, 47},
    {161, 47, 161, 24}, {161, 24, 153, 24}, {153, 24, 153, 17},
    // A, pointed at the top, with a notch between the legs
    {194, 17, 205, 47}, {205, 47, 198, 47}, {198, 47, 194, 39}, {194, 39, 190, 47}, {190, 47, 183, 47},
    {183, 47, 194, 17},
    // K: stem, arm and leg meeting at one point
    {212, 17, 219, 17}, {219, 17, 219, 28}, {219, 28, 227, 17}, {227, 17, 235, 17}, {235, 17, 225, 32},
    {225, 32, 235, 47}, {235, 47, 226, 47}, {226, 47, 219, 37}, {219, 37, 219, 47}, {219, 47, 212, 47},
    {212, 47, 212, 17},
    // I
    {243, 17, 252, 17}, {252, 17, 252, 47}, {252, 47, 243, 47}, {243, 47, 243, 17},
};
static_assert(std::size(kOutlines) == 49);

constexpr Point kFillSeeds[] = {
    {67, 20}, {100, 30}, {126, 30}, {164, 30}, {194, 25}, {215, 30}, {247, 30},
};
static_assert(std::size(kFillSeeds) == 7);

// Three pixels wide: two black walls with one pixel between them, which the
// relief lights, so each cut reads as a bevelled groove.
constexpr Segment kCounters[] = {
    {103, 24, 105, 40},  // O
    {133, 21, 135, 28},  // R, in the bowl
    {193, 26, 195, 33},  // A, above the crossbar
    {163, 28, 165, 43},  // T, a groove down the stem
};
static_assert(std::size(kCounters) == 4);

// The relief is a cyan shadow one pixel right of each letter's right-hand
// edges, and inside each groove next to its left wall.
constexpr Segment kRelief[] = {
    {87, 17, 76, 47},    // V
    {112, 17, 117, 32},  // O, upper right
    {117, 32, 112, 47},  // O, lower right
    {104, 25, 104, 39},  // O groove
    {147, 17, 141, 31},  // R bowl
    {141, 31, 147, 47},  // R leg
    {134, 22, 134, 27},  // R groove
    {177, 17, 177, 24},  // T bar
    {169, 25, 169, 47},  // T stem
    {195, 17, 206, 47},  // A
    {194, 27, 194, 32},  // A groove
    {236, 17, 226, 32},  // K arm
    {226, 32, 236, 47},  // K leg
    {164, 29, 164, 42},  // T groove
    {253, 17, 253, 47},  // I
};
static_assert(std::size(kRelief) == 15);

}  // namespace

void DrawWordMark() {
  for (const Segment& s : kOutlines) {
    Step();
    DrawLine(s.x1, s.y1, s.x2, s.y2, kLetterColour);
  }
  for (const Point& p : kFillSeeds) {
    Step();
    FloodFill(p.x, p.y, kLetterColour, kLetterColour);
  }
  for (const Segment& s : kCounters) {
    Step();
    DrawBox(s.x1, s.y1, s.x2, s.y2, kCounterColour);
  }
  for (const Segment& s : kRelief) {
    Step();
    DrawLine(s.x1, s.y1, s.x2, s.y2, kReliefColour);
  }
  // The underline bar: a solid cyan block edged in blue, with a light cyan stripe.
  DrawBox(60, 48, 261, 53, 3);
  FloodFill(237, 49, 3, 3);
  DrawBox(61, 48, 259, 52, 1);
  DrawBox(64, 50, 254, 51, 11);
}

}  // namespace vortaki
