// Music strings: the music state they change and the reader that turns a
// string into tone-queue entries (notes with their articulation gaps, rests),
// command by command. Any malformed command is an illegal function call.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "services/tone_queue.h"

namespace vortaki {

enum class Articulation { Normal, Legato, Staccato };
enum class MusicMode { Foreground, Background };

struct MusicState {
  int tempo = 120;       // quarter notes per minute, 32..255
  int noteLength = 4;    // 1 whole .. 64 sixty-fourth
  int octave = 4;        // 0..6
  Articulation articulation = Articulation::Normal;
  MusicMode musicMode = MusicMode::Foreground;
  friend bool operator==(const MusicState&, const MusicState&) = default;
};

// Frequency of semitone 1..12 (C = 1 .. B = 12) in octave 0..6, in Hz.
int notePitchHz(int semitone, int octave);

// Note units (nominally 1/400 s) of a note or rest of length 1..64 at `tempo`,
// with `dots` dots; GameError 5 above 65535.
int noteUnits(int tempo, int length, int dots);

// Base ticks of an entry of `units` note units (1.5 ticks each), at most 65535.
std::uint16_t unitsToTicks(int units);

// Reads `music` from the left, changing `state` as its commands say and
// handing each entry to `emit` as soon as it is read. Throws GameError 5 at
// the first malformed command; what was emitted and changed before stays.
void parseMusic(std::string_view music, MusicState& state, const std::function<void(const ToneEntry&)>& emit);

}  // namespace vortaki
