// The music-string reader: notes A..G with sharps, flats, lengths and dots,
// rests, L T O > < and the M commands, upper or lower case, blanks skipped.
#include "services/music_string.h"

#include <algorithm>
#include <array>
#include <optional>

#include "services/game_error.h"

namespace vortaki {
namespace {

// Octave 6 in Hz, C to B; lower octaves halve it.
constexpr std::array<int, 12> kTopOctaveHz = {4186, 4435, 4699, 4978, 5274, 5588, 5920, 6272, 6645, 7040, 7459, 7902};

// Semitone of the natural notes A..G.
constexpr std::array<int, 7> kNaturalSemitone = {10, 12, 1, 3, 5, 6, 8};

constexpr int kUnitsPerWholeAtTempo1 = 96000;  // 4 quarter notes x 60 s x 400 units per second

[[noreturn]] void illegal() { throw GameError(kIllegalFunctionCall); }

char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  // True when only blanks are left.
  bool atEnd() {
    peek();
    return pos_ >= text_.size();
  }
  // The next character that is no blank, upper-cased; 0 at the end.
  char peek() {
    while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t')) ++pos_;
    return pos_ < text_.size() ? upper(text_[pos_]) : '\0';
  }
  char take() {
    const char c = peek();
    if (pos_ < text_.size()) ++pos_;
    return c;
  }
  bool takeIf(char c) {
    if (peek() != c) return false;
    ++pos_;
    return true;
  }
  // A run of digits, if one follows. Saturates far above every valid value.
  std::optional<int> number() {
    if (!isDigit(peek())) return std::nullopt;
    int value = 0;
    while (isDigit(peek())) value = std::min(value * 10 + (take() - '0'), 1'000'000);
    return value;
  }
  int requiredNumber(int lo, int hi) {
    const auto n = number();
    if (!n || *n < lo || *n > hi) illegal();
    return *n;
  }
  int dots() {
    int count = 0;
    while (takeIf('.')) ++count;
    return count;
  }

 private:
  static bool isDigit(char c) { return c >= '0' && c <= '9'; }

  std::string_view text_;
  std::size_t pos_ = 0;
};

void emitNote(const MusicState& state, int freqHz, int units, const std::function<void(const ToneEntry&)>& emit) {
  int sounding = units;
  int gap = 0;
  switch (state.articulation) {
    case Articulation::Normal:
      sounding = std::max(7 * units / 8, 1);
      gap = units / 8;
      break;
    case Articulation::Staccato:
      sounding = std::max(3 * units / 4, 1);
      gap = units / 4;
      break;
    case Articulation::Legato:
      break;
  }
  emit(ToneEntry{EntryKind::Tone, unitsToTicks(sounding), static_cast<std::uint16_t>(freqHz)});
  if (gap > 0) emit(ToneEntry{EntryKind::Gap, unitsToTicks(gap), 0});
}

void readNote(char letter, Reader& in, const MusicState& state, const std::function<void(const ToneEntry&)>& emit) {
  int semitone = kNaturalSemitone[static_cast<std::size_t>(letter - 'A')];
  if (in.takeIf('#') || in.takeIf('+')) {
    if (letter == 'B' || letter == 'E') illegal();  // the machine knows no B sharp, E sharp, C flat or F flat
    ++semitone;
  } else if (in.takeIf('-')) {
    if (letter == 'C' || letter == 'F') illegal();
    --semitone;
  }
  int length = in.number().value_or(0);
  if (length > 64) illegal();
  if (length == 0) length = state.noteLength;
  const int units = noteUnits(state.tempo, length, in.dots());
  emitNote(state, notePitchHz(semitone, state.octave), units, emit);
}

void readMode(Reader& in, MusicState& state) {
  switch (in.take()) {
    case 'N': state.articulation = Articulation::Normal; break;
    case 'L': state.articulation = Articulation::Legato; break;
    case 'S': state.articulation = Articulation::Staccato; break;
    case 'F': state.musicMode = MusicMode::Foreground; break;
    case 'B': state.musicMode = MusicMode::Background; break;
    default: illegal();
  }
}

}  // namespace

int notePitchHz(int semitone, int octave) {
  const int top = kTopOctaveHz[static_cast<std::size_t>(std::clamp(semitone, 1, 12) - 1)];
  const int shift = 6 - std::clamp(octave, 0, 6);
  if (shift == 0) return top;
  return (top + (1 << (shift - 1))) >> shift;  // halves up
}

int noteUnits(int tempo, int length, int dots) {
  long long units = kUnitsPerWholeAtTempo1 / (static_cast<long long>(tempo) * length);
  long long increment = units;
  for (int i = 0; i < dots && increment > 0; ++i) {
    increment /= 2;
    units += increment;
  }
  if (units > 65535) illegal();
  return static_cast<int>(units);
}

std::uint16_t unitsToTicks(int units) {
  const long long ticks = static_cast<long long>(units) + units / 2;
  return static_cast<std::uint16_t>(std::clamp(ticks, 0LL, 65535LL));
}

void parseMusic(std::string_view music, MusicState& state, const std::function<void(const ToneEntry&)>& emit) {
  Reader in(music);
  // The end is where the text ends: a NUL inside it is just a bad character.
  while (!in.atEnd()) {
    switch (const char c = in.take()) {
      case 'A': case 'B': case 'C': case 'D': case 'E': case 'F': case 'G':
        readNote(c, in, state, emit);
        break;
      case 'P': {
        const int length = in.requiredNumber(0, 64);
        const int dots = in.dots();
        if (length > 0) emit(ToneEntry{EntryKind::Tone, unitsToTicks(noteUnits(state.tempo, length, dots)), 0});
        break;
      }
      case 'L': state.noteLength = in.requiredNumber(1, 64); break;
      case 'T': state.tempo = in.requiredNumber(32, 255); break;
      case 'O': state.octave = in.requiredNumber(0, 6); break;
      case '>': state.octave = std::min(state.octave + 1, 6); break;
      case '<': state.octave = std::max(state.octave - 1, 0); break;
      case 'M': readMode(in, state); break;
      default: illegal();
    }
  }
}

}  // namespace vortaki
