// The instructions page: its lines, colours and columns once it has
// scrolled in over the previous picture, the row below the window left
// alone, the glowing control lines, and any key ending it.
#include "screens/instructions.h"

#include <gtest/gtest.h>

#include "screens/title.h"
#include "tests/screens/screen_text.h"
#include "tests/support/headless_machine.h"

namespace vortaki {
namespace {

using testing::HeadlessMachine;
using testing::TextMismatch;

// Drives ShowInstructions on a headless machine with emulated time. The call returns only once a
// key has ended the page, so each test first schedules its snapshots and a closing key, then makes
// the call, and the snapshots inspect the screen while it runs. SetUp paints everything grey 7, so
// that pixels the page blacks out can be told from pixels it leaves alone.
class Instructions : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::SetStartUpDefaults();
    gs.introShown = 1;
    screen().setMode(ScreenMode::Graphics640x480);
    // A previous picture: grey everywhere, the cursor where the title leaves it.
    screen().fillBox(0, 0, 639, 479, 7);
    hm.machine.text.locate(28, 1);
  }
  Screen& screen() { return hm.machine.screen; }

  HeadlessMachine hm;
};

TEST_F(Instructions, PageAfterTheScrollKeyEndsIt) {
  // Set inside the snapshot: if the snapshot never ran, its expectations would be skipped
  // silently, and only the check on this flag would fail.
  bool looked = false;
  hm.host.scheduleSnapshot(testing::seconds(2), [&] {
    looked = true;
    const Screen& s = screen();
    const testing::PrintedLine lines[] = {
        {3, 31, "INSTRUCTIONS", 14},
        {4, 31, "============", 14},
        {5, 6, "Those are the controls:", 15},
        {7, 9, "<           the number-pad 4 button", 6},
        {8, 9, ">           the number-pad 6 button", 6},
        {9, 9, "shot        the space bar", 6},
        {11, 6, "To win you must clean all the estage from the enemy aliens.", 15},
        {12, 1, "If you put in (L) form the same color aliens the will disapear .", 15},
        {13, 1, "You'll pass the stage if you have two or less aliens.", 15},
        {15, 6, "Move the soother left or rigth to see the next alien color.", 15},
        {17, 6, "To change the speed go to the options.", 15},
        {18, 1, "When you put a bigger nunber for speed, it will go slower", 15},
        {21, 16, "COME ON YOU MUST SAVE THE EARTH FROM THE ALIENS!!!!!!!!", 14},
        {24, 5, "To contact me: ", 15},
        {25, 20, "Email: vortaki@example.org", 14},
        {26, 5, "web page at: http://www.example.org/vortaki/", 14},
        {27, 36, "Zeruertz", 14},
        {28, 32, "(Ortzadar) Ilargialde ", 14},
    };
    for (const testing::PrintedLine& l : lines) {
      // The columns before the text must be blank too, or the old grey would show there. For
      // column 31 that is 30 spaces; for column 1 the string is empty.
      EXPECT_EQ(TextMismatch(s, l.row, 1, std::string(static_cast<std::size_t>(l.column - 1), ' '), l.colour), "");
      EXPECT_EQ(TextMismatch(s, l.row, l.column, l.text, l.colour), "");
    }
    // These eleven rows and the eighteen in the table make up all 29 rows of the window.
    for (int row : {1, 2, 6, 10, 14, 16, 19, 20, 22, 23, 29}) EXPECT_TRUE(testing::RowBlank(s, row)) << row;
    // Row 30 lies below the window: it keeps the old picture.
    for (int y = 464; y < 480; ++y)
      for (int x = 0; x < 640; ++x) ASSERT_EQ(s.pixel(x, y), 7);
    EXPECT_EQ(s.cursor().row, 29);
    EXPECT_EQ(s.cursor().column, 1);
    EXPECT_EQ(s.cursor().colour, 15);
    EXPECT_GT(s.paletteEntry(6).r, 0) << "the control lines glow";
    EXPECT_EQ(s.paletteEntry(6).g, 0);
  });
  hm.host.scheduleKey(testing::seconds(2.5), testing::ArrowLeft());
  ShowInstructions();
  EXPECT_TRUE(looked);
  EXPECT_EQ(hm.machine.keyboard.pollKey(), "") << "the key was consumed";
  // The title is back, with attribute 6 in its default colour.
  EXPECT_EQ(TextMismatch(screen(), 12, 33, "2)- INTRUCTIONS.", 15, testing::Face::ThinWhereCut), "");
  // The glow changes the palette entry itself, so it must be undone on leaving, or the title would
  // inherit the last glow level.
  EXPECT_EQ(screen().paletteEntry(6), Screen::defaultColour(6));
}

TEST_F(Instructions, PageScrollsInQuicklyAndGlowsFromDark) {
  std::vector<int> levels;
  Nanos complete = 0;
  for (int ms = 0; ms < 1500; ++ms) {
    hm.host.scheduleSnapshot(testing::seconds(ms / 1000.0), [&] {
      const int red = screen().paletteEntry(6).r;
      // The first change of attribute 6's red marks the page as complete; 0 means not seen yet.
      // Recording starts in that same snapshot, so the first dark level is kept.
      if (complete == 0 && red != Screen::defaultColour(6).r) complete = hm.host.now();
      if (complete != 0 && (levels.empty() || levels.back() != red)) levels.push_back(red);
    });
  }
  hm.host.scheduleKey(testing::seconds(1.5), testing::Char('q'));
  ShowInstructions();
  EXPECT_LT(complete, testing::seconds(0.9));
  // Keeps the first four levels. Had fewer been seen, zeros would fill up the list and the
  // comparison would fail.
  levels.resize(4);
  EXPECT_EQ(levels, (std::vector<int>{2, 4, 6, 8}));
}

}  // namespace
}  // namespace vortaki
