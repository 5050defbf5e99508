// The options screen: captions and values on entry, the thin face of the
// option lines, each setting's cycle with the old value wiped, the keys that
// change nothing, the pulse from dark, and the way back to the title.
#include "screens/options.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "screens/title.h"
#include "tests/screens/screen_text.h"
#include "tests/support/headless_machine.h"

namespace vortaki {
namespace {

using testing::Face;
using testing::HeadlessMachine;
using testing::TextMismatch;

class Options : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::SetStartUpDefaults();
    gs.introShown = 1;
    ShowTitle();
    start = hm.host.now();
  }
  Screen& screen() { return hm.machine.screen; }

  // Presses `keys` a tenth of a second apart once the screen is drawn,
  // running `look` before the first and after each one, then "5", and runs
  // the screen.
  void Run(const std::vector<KeyEvent>& keys, const std::function<void(std::size_t)>& look) {
    const Nanos step = testing::seconds(0.1);
    const Nanos drawn = start + testing::seconds(0.2);
    for (std::size_t i = 0; i <= keys.size(); ++i) {
      if (i > 0) hm.host.scheduleKey(drawn + step * static_cast<Nanos>(i), keys[i - 1]);
      hm.host.scheduleSnapshot(drawn + step * static_cast<Nanos>(i) + step / 2, [&look, i] { look(i); });
    }
    hm.host.scheduleKey(drawn + step * static_cast<Nanos>(keys.size() + 1), testing::Char('5'));
    ShowOptions();
  }

  std::string Value(int row, std::string_view text) { return TextMismatch(screen(), row, 44, text, 3); }

  HeadlessMachine hm;
  Nanos start = 0;
};

TEST_F(Options, EntryShowsCaptionsValuesAndCredits) {
  gs.aimStep = -3;  // the last aim move went left
  bool looked = false;
  Run({}, [&](std::size_t) {
    looked = true;
    const Screen& s = screen();
    const testing::PrintedLine lines[] = {
        {6, 36, "OPTIONS", 14},   {7, 36, "=======", 14},    {10, 28, "1)- FX:", 15},
        {12, 28, "2)- MUSIC:", 15}, {14, 28, "3)- SPEED:", 15}, {16, 28, "4)- SENS:", 15},
        {20, 33, "5)- BACK.", 15},
    };
    for (const testing::PrintedLine& l : lines) EXPECT_EQ(TextMismatch(s, l.row, l.column, l.text, l.colour, Face::ThinWhereCut), "");
    // The number part of an option line keeps the full face, the rest is thin.
    EXPECT_EQ(TextMismatch(s, 10, 28, "1)-", 15, Face::Full), "");
    EXPECT_NE(TextMismatch(s, 10, 31, " FX:", 15, Face::Full), "");
    EXPECT_EQ(TextMismatch(s, 26, 37, "Programer:", 14), "");
    EXPECT_EQ(TextMismatch(s, 27, 39, "ZEP (1998)", 15), "");
    EXPECT_EQ(Value(10, "yes"), "");
    EXPECT_EQ(Value(12, "yes"), "");
    EXPECT_EQ(Value(14, " 15 "), "");
    EXPECT_EQ(Value(16, "big      "), "") << "the sign is dropped before the value is shown";
    EXPECT_EQ(gs.aimStep, 3);
    EXPECT_EQ(s.cursor().colour, 15);
    // The title's logo and menu are wiped, the tiles around the panel stay.
    EXPECT_TRUE(TextMismatch(s, 12, 33, "2)- INTRUCTIONS.", 15, Face::ThinWhereCut) != "");
    EXPECT_EQ(s.pixel(1, 0), 2);
  });
  EXPECT_TRUE(looked);
}

TEST_F(Options, EachKeyStepsItsSettingAndWipesTheOldValue) {
  struct Case {
    const char* name;
    char key;
    float* field;
    float initial;
    int row;
    std::vector<float> values;       // after each press
    std::vector<std::string> shown;  // at column 44 after each press
  };
  const Case cases[] = {
      {"FX", '1', &gs.fxOn, 1, 10, {0, 1}, {"no ", "yes"}},
      {"MUSIC", '2', &gs.musicOn, 1, 12, {0, 1}, {"no ", "yes"}},
      {"SPEED", '3', &gs.speedDiv, 98, 14, {99, 1, 2}, {" 99 ", " 1  ", " 2  "}},
      {"SENS", '4', &gs.aimStep, 3, 16, {1, 3}, {"little   ", "big      "}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    *c.field = c.initial;
    std::vector<KeyEvent> keys(c.values.size(), testing::Char(c.key));
    Run(keys, [&](std::size_t i) {
      if (i == 0) return;
      EXPECT_EQ(*c.field, c.values[i - 1]) << "press " << i;
      EXPECT_EQ(Value(c.row, c.shown[i - 1]), "") << "press " << i;
    });
    start = hm.host.now();
  }
}

TEST_F(Options, OtherKeysChangeNothing) {
  const std::vector<KeyEvent> keys{testing::Char('x'), testing::Char('6'), testing::ArrowLeft(),
                                            KeyEvent{scan::kF1, false, 0, false}, testing::Char('0')};
  Run(keys, [&](std::size_t i) {
    EXPECT_EQ(gs.fxOn, 1) << i;
    EXPECT_EQ(gs.musicOn, 1);
    EXPECT_EQ(gs.speedDiv, 15);
    EXPECT_EQ(gs.aimStep, 3);
    EXPECT_EQ(Value(10, "yes"), "");
    EXPECT_EQ(Value(14, " 15 "), "");
    EXPECT_EQ(Value(16, "big      "), "");
  });
  EXPECT_EQ(hm.machine.keyboard.pollKey(), "") << "every key was read";
}

TEST_F(Options, PulseStartsDarkAndFiveBringsBackTheTitle) {
  // The red levels of attribute 5 in the order they appear, from the title's 46 on.
  std::vector<int> levels;
  for (int ms = 0; ms < 300; ++ms) {
    hm.host.scheduleSnapshot(start + testing::seconds(ms / 1000.0), [&] {
      const int red = screen().paletteEntry(5).r;
      if (levels.empty() || levels.back() != red) levels.push_back(red);
    });
  }
  hm.host.scheduleKey(start + testing::seconds(0.5), testing::Char('5'));
  ShowOptions();
  levels.resize(6);
  EXPECT_EQ(levels, (std::vector<int>{46, 2, 4, 6, 8, 10}));
  EXPECT_EQ(TextMismatch(screen(), 10, 33, "1)- PLAY.", 15, Face::ThinWhereCut), "");
  EXPECT_EQ(TextMismatch(screen(), 26, 37, "Programatzailea:", 14), "");
  EXPECT_EQ(screen().cursor().row, 28);
}

}  // namespace
}  // namespace vortaki
