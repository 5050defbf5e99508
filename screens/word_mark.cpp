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
    // R: stem, bowl rounded off into a notch at the waist, diagonal leg
    {123, 17, 147, 17}, {147, 17, 147, 26}, {147, 26, 141, 32}, {141, 32, 147, 47}, {147, 47, 139, 47},
    {139, 47, 130, 35}, {130, 35, 130, 47}, {130, 47, 123, 47}, {123, 47, 123, 17},
    // T
    {153, 17, 176, 17}, {176, 17, 176, 24}, {176, 24, 168, 24}, {168, 24, 168, 47}, {168, 47, 161, 47},
    {161, 47, 161, 24}, {161, 24, 153, 24}, {153, 24, 153, 17},
    // A, pointed at the top, with a notch between the legs
    {194, 17, 205, 47}, {205, 47, 198, 47}, {198, 47, 194, 39}, {194, 39, 190, 47}, {190, 47, 183, 47},
    {183, 47, 194, 17},
    // K: stem, arm and a leg that ends in a point, meeting at the waist
    {212, 17, 219, 17}, {219, 17, 219, 28}, {219, 28, 227, 17}, {227, 17, 235, 17}, {235, 17, 225, 32},
    {225, 32, 236, 47}, {236, 47, 219, 37}, {219, 37, 219, 47}, {219, 47, 212, 47}, {212, 47, 212, 17},
    // I
    {243, 17, 252, 17}, {252, 17, 252, 47}, {252, 47, 243, 47}, {243, 47, 243, 17},
};
static_assert(std::size(kOutlines) == 49);

constexpr Point kFillSeeds[] = {
    {67, 20}, {97, 30}, {126, 30}, {164, 30}, {194, 25}, {215, 30}, {247, 30},
};
static_assert(std::size(kFillSeeds) == 7);

// Boxes two pixels wide have no inside, so each cuts a solid black hole; the
// O's hole is two of them side by side.
constexpr Segment kCounters[] = {
    {102, 23, 103, 41},  // O, left half
    {104, 23, 105, 41},  // O, right half
    {135, 21, 136, 27},  // R, in the bowl
    {193, 25, 194, 34},  // A, above the crossbar
};
static_assert(std::size(kCounters) == 4);

// The relief is a cyan shadow one pixel right of each stroke's right-hand
// edges, and inside the O's hole next to its left side.
constexpr Segment kRelief[] = {
    {87, 17, 76, 47},    // V
    {112, 17, 117, 32},  // O, upper right
    {117, 32, 112, 47},  // O, lower right
    {102, 23, 102, 41},  // O, inside the hole
    {148, 17, 148, 26},  // R bowl
    {148, 27, 143, 31},  // R bowl, lower corner
    {142, 32, 148, 47},  // R leg
    {131, 37, 131, 47},  // R stem, below the leg
    {177, 17, 177, 24},  // T bar
    {169, 25, 169, 47},  // T stem
    {195, 17, 206, 47},  // A
    {195, 40, 191, 47},  // A, inside the notch
    {236, 17, 226, 32},  // K arm
    {226, 32, 236, 46},  // K leg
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
