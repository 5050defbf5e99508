// Music strings: the game's tunes and their entry counts, pitches, lengths,
// dots and articulation, the octave steps at their limits, case, and the
// malformed strings that are illegal function calls.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "services/game_error.h"
#include "services/music_string.h"

namespace vortaki {
namespace {

std::vector<ToneEntry> parse(std::string_view music, MusicState& state) {
  std::vector<ToneEntry> out;
  parseMusic(music, state, [&out](const ToneEntry& e) { out.push_back(e); });
  return out;
}

std::vector<ToneEntry> parse(std::string_view music) {
  MusicState state;
  return parse(music, state);
}

}  // namespace

void PrintTo(const ToneEntry& e, std::ostream* os) {
  *os << (e.kind == EntryKind::Gap ? "gap " : "tone ") << e.ticks << " ticks " << e.freqHz << " Hz";
}

namespace {

ToneEntry tone(int ticks, int hz) { return {EntryKind::Tone, static_cast<std::uint16_t>(ticks), static_cast<std::uint16_t>(hz)}; }
ToneEntry gap(int ticks) { return {EntryKind::Gap, static_cast<std::uint16_t>(ticks), 0}; }

TEST(MusicPitch, TableHalvedPerOctaveRoundedHalvesUp) {
  EXPECT_EQ(notePitchHz(10, 2), 440);  // A
  EXPECT_EQ(notePitchHz(1, 2), 262);   // C: 261.625
  EXPECT_EQ(notePitchHz(12, 0), 123);  // B: 123.47
  EXPECT_EQ(notePitchHz(12, 6), 7902);
  EXPECT_EQ(notePitchHz(2, 5), 2218);  // C sharp: 2217.5 rounds up
}

TEST(MusicLength, UnitsDotsAndTicks) {
  EXPECT_EQ(noteUnits(250, 32, 0), 12);
  EXPECT_EQ(noteUnits(250, 32, 1), 18);
  EXPECT_EQ(noteUnits(120, 4, 3), 200 + 100 + 50 + 25);
  EXPECT_EQ(noteUnits(32, 1, 0), 3000);
  EXPECT_EQ(unitsToTicks(15), 22);
  EXPECT_EQ(unitsToTicks(2), 3);
  EXPECT_EQ(unitsToTicks(60000), 65535);
}

TEST(MusicString, DottedL32AtT250SoundsFifteenUnitsThenGapOfTwo) {
  // 12 + 6 = 18 units: 15 sounding (22 ticks), 2 silent (3 ticks); F sharp of octave 4.
  EXPECT_EQ(parse("T250L32F+."), (std::vector{tone(22, 1480), gap(3)}));
}

TEST(MusicString, ArticulationSplitsTheNote) {
  // A quarter at 120: 200 units; A of octave 4 is 1760 Hz.
  EXPECT_EQ(parse("MNA"), (std::vector{tone(262, 1760), gap(37)}));  // 175 + 25 units
  EXPECT_EQ(parse("MSA"), (std::vector{tone(225, 1760), gap(75)}));  // 150 + 50 units
  EXPECT_EQ(parse("MLA"), (std::vector{tone(300, 1760)}));
  // At T255 L64 a note is 5 units: staccato 3 + 1, normal 4 + no gap.
  EXPECT_EQ(parse("T255L64MSA"), (std::vector{tone(4, 1760), gap(1)}));
  EXPECT_EQ(parse("T255L64MNA"), (std::vector{tone(6, 1760)}));
}

TEST(MusicString, NoteLengthsSharpsFlatsRestsAndBlanks) {
  // A4 with its own length 8 leaves the default alone; 0 means the default.
  MusicState s;
  EXPECT_EQ(parse("MLA8A0", s), (std::vector{tone(150, 1760), tone(300, 1760)}));
  EXPECT_EQ(s.noteLength, 4);
  // D flat is C sharp of the same octave; A flat is G sharp.
  EXPECT_EQ(parse("MLD-"), parse("MLC#"));
  EXPECT_EQ(parse("MLA-"), parse("MLG+"));
  // Rests are silent tone entries; P0 does nothing; dots lengthen rests too.
  EXPECT_EQ(parse("P4P0P4."), (std::vector{tone(300, 0), tone(450, 0)}));
  // Blanks are skipped anywhere, inside numbers too.
  EXPECT_EQ(parse(" M L\tT 2 5 0 L 3 2 F + . "), parse("MLT250L32F+."));
}

TEST(MusicString, OctaveStepsStopAtTheLimits) {
  MusicState s;
  EXPECT_EQ(parse("O6>C", s), parse("O6C"));
  EXPECT_EQ(s.octave, 6);
  EXPECT_EQ(parse("O0<C", s), parse("O0C"));
  EXPECT_EQ(s.octave, 0);
  parse("O3>><", s);
  EXPECT_EQ(s.octave, 4);
}

TEST(MusicString, LowerCaseCommandsActAsUpperCase) {
  MusicState lower, upperCase;
  const auto a = parse("mbt250l8o2ms c#. p8 ml d mn e mf", lower);
  const auto b = parse("MBT250L8O2MSC#.P8MLDMNEMF", upperCase);
  EXPECT_EQ(a, b);
  EXPECT_EQ(lower, upperCase);
  MusicState s;
  parse("Mb", s);
  EXPECT_EQ(s.musicMode, MusicMode::Background);
  parse("Mn", s);  // articulation only: the mode stays
  EXPECT_EQ(s.musicMode, MusicMode::Background);
  parse("Mf", s);
  EXPECT_EQ(s.musicMode, MusicMode::Foreground);
}

TEST(MusicString, TheGamesTunesAndTheirEntryCounts) {
  struct Tune {
    const char* name;
    const char* music;
    std::size_t entries;
  };
  const Tune tunes[] = {
      {"intro", "MNT250L4O0BL2BL8>FL4EL8DL4EL8DL4<BL2BL8>FL4EL8DE", 26},
      {"game over", "MnT250L4O2GG+FF+L2EP1A+L1G", 15},
      {"stage passed", "MfT250L4O5FL8EDEL4EL8DCDEL32AL2G", 22},
      {"victory first", "MNT250L8O2B>EGAA+BA+AL4G<B>DL2E.L32F+.G.F+.L8EL4DL2E.", 36},
      {"victory second", "MbT250L8O2B>EGAA+BA+AL4G<B>DL2E.L32F+.G.F+.L8EL4DL2E.", 36},
      {"finale first", "MNT250L8O2DL4F+L8F+F+EF+L4G.F+L8F+L4EL8EEDEL4F+.DL8DL4F+", 36},
      {"finale second", "L8F+F+EF+L4G.BL8BL4AL8AL4GL8EL2Dmn", 24},
  };
  MusicState state;  // one state for all, as in a run of the game
  for (const Tune& t : tunes) {
    EXPECT_EQ(parse(t.music, state).size(), t.entries) << t.name;
  }
  // The finale's second half plays on at the first half's tempo and octave.
  EXPECT_EQ(state.tempo, 250);
  EXPECT_EQ(state.octave, 2);
  EXPECT_EQ(state.musicMode, MusicMode::Background);  // from the victory's second play
}

TEST(MusicString, MalformedStringsAreIllegalFunctionCallsKeepingWhatCameBefore) {
  using namespace std::string_view_literals;
  struct Bad {
    std::string_view music;
    std::size_t entriesBefore;
  };
  const Bad cases[] = {
      {"X", 0},         {"CDX", 4},       {"B#", 0},      {"C-", 0},     {"E+", 0},    {"F-", 0},
      {"C65", 0},       {"CP65", 2},      {"P", 0},       {"P.", 0},     {"L", 0},     {"L0", 0},
      {"L65", 0},       {"T31", 0},       {"T256", 0},    {"T99999999", 0},
      {"O7", 0},        {"O", 0},         {"M", 0},       {"MX", 0},     {"C#M", 2},   {"N10", 0},
      {";", 0},         {"C,", 2},        {"C 4 5 6", 0},  {"C\0D"sv, 2} /* a NUL is no end */,
  };
  for (const Bad& b : cases) {
    std::vector<ToneEntry> got;
    MusicState s;
    try {
      parseMusic(b.music, s, [&got](const ToneEntry& e) { got.push_back(e); });
      ADD_FAILURE() << '"' << b.music << "\" was accepted";
    } catch (const GameError& e) {
      EXPECT_EQ(e.code(), kIllegalFunctionCall) << b.music;
    }
    EXPECT_EQ(got.size(), b.entriesBefore) << b.music;
  }
  // Commands read before the fault keep their effect.
  MusicState s;
  EXPECT_THROW(parse("T200O2MBL8Q", s), GameError);
  EXPECT_EQ(s, (MusicState{200, 8, 2, Articulation::Normal, MusicMode::Background}));
}

}  // namespace
}  // namespace vortaki
