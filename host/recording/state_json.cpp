// Writing the state JSON. Field order is fixed, so the same state always
// gives the same bytes.
#include "host/recording/state_json.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "game/game_state.h"
#include "services/machine.h"
#include "host/recording/emulated_seconds.h"

namespace vortaki::replay {

namespace {

// The shortest decimal that reads back as `value`, written the way
// std::to_chars writes a double without a format: fixed or scientific,
// whichever is shorter, fixed on a tie. Built on printf's correctly rounded
// digits, since not every standard library has to_chars for doubles.
std::string shortestDecimal(double value) {
  char buffer[40];
  // Precision counts the digits after the point, so the first text that reads back has the fewest
  // digits. For 0.25, "2e-01" fails and "2.5e-01" ends the loop. 17 significant digits are enough
  // for a finite double, so a match comes before the loop runs out.
  for (int precision = 0; precision <= 17; ++precision) {
    std::snprintf(buffer, sizeof buffer, "%.*e", precision, value);
    if (std::strtod(buffer, nullptr) == value) break;
  }
  // buffer: [-]D[.DDD]e[+-]XX
  const std::string printed = buffer;
  // The sign is taken from the text, not from a comparison with 0, so negative zero keeps it and
  // comes out as "-0".
  const bool negative = printed[0] == '-';
  const std::size_t e = printed.find('e');
  std::string digits;
  for (std::size_t i = negative ? 1 : 0; i < e; ++i) {
    if (printed[i] != '.') digits += printed[i];
  }
  const int exponent = std::atoi(printed.c_str() + e + 1);
  const std::string sign = negative ? "-" : "";

  std::string scientific = sign + digits.substr(0, 1);
  if (digits.size() > 1) scientific += "." + digits.substr(1);
  char power[16];
  // The sign is printed apart from the magnitude, and at least two exponent digits are written, as
  // printf's own %e does.
  std::snprintf(power, sizeof power, "e%c%02d", exponent < 0 ? '-' : '+', exponent < 0 ? -exponent : exponent);
  scientific += power;

  std::string fixed = sign;
  const auto count = static_cast<int>(digits.size());
  if (exponent < 0) {
    // 2.5e-04 has exponent -4, so three zeros go between the point and "25": 0.00025.
    fixed += "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
  } else if (exponent + 1 >= count) {
    // A whole number is written with all its digits, exact, not padded with zeros.
    char whole[400];
    // The largest double has 309 digits before the point, which the buffer holds with sign and
    // terminator. `value` carries its own sign, so this replaces `fixed` rather than adding to it.
    std::snprintf(whole, sizeof whole, "%.0f", value);
    fixed = whole;
  } else {
    // 12.5 has the digits "125" and exponent 1, so the point goes after the second digit.
    fixed += digits.substr(0, static_cast<std::size_t>(exponent + 1)) + "." +
             digits.substr(static_cast<std::size_t>(exponent + 1));
  }
  // 10000 and 1e+04 are both 5 characters, so the fixed form wins; 100000 is longer than 1e+05 and
  // gives way to it.
  return fixed.size() <= scientific.size() ? fixed : scientific;
}

}  // namespace

std::string jsonNumber(float value) {
  // This test also guards shortestDecimal, which relies on finding an 'e' in the printed number.
  if (!std::isfinite(value)) return "null";  // JSON has no infinities or NaN
  // Digits are chosen to read back as the widened double, not just as the float, so 0.1f comes out
  // as 0.10000000149011612.
  return shortestDecimal(static_cast<double>(value));
}

std::string jsonString(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    // Where char is signed, a byte above 0x7F would be negative and would print as more than four
    // hex digits.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20 || byte > 0x7E) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", byte);
      out += escape;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

namespace {

const char* modeName(ScreenMode mode) {
  switch (mode) {
    case ScreenMode::Graphics640x480: return "Graphics640x480";
    case ScreenMode::Text80x25: return "Text80x25";
    case ScreenMode::Text: break;
  }
  return "Text";
}

const char* articulationName(Articulation a) {
  switch (a) {
    case Articulation::Legato: return "legato";
    case Articulation::Staccato: return "staccato";
    case Articulation::Normal: break;
  }
  return "normal";
}

// Red has weight 1, green 256 and blue 65536: r 63, g 0, b 1 gives 65599.
ColourValue colourValue(Rgb6 c) { return c.r + 256 * c.g + 65536 * c.b; }

}  // namespace

std::string stateJson(Nanos now, bool ended, const Machine& machine) {
  std::string out = "{\n";
  // `value` goes in as it stands, so callers must pass finished JSON, with strings already quoted.
  // The comma is always added, so a field written this way cannot be the last.
  const auto field = [&out](std::string_view name, const std::string& value) {
    out += "  \"";
    out += name;
    out += "\": ";
    out += value;
    out += ",\n";
  };

  field("time", formatSeconds(now));
  field("clock", jsonNumber(machine.clock.seconds()));
  field("ended", ended ? "true" : "false");
  field("screenMode", jsonString(modeName(machine.screen.mode())));

  // The order of this table is the order in the output. All its values go through jsonNumber, so
  // `gameOver` is written as a number, unlike `ended`, and a value that is not finite becomes
  // null.
  const struct {
    const char* name;
    float value;
  } numbers[] = {
      {"aimX", gs.aimX},           {"aimY", gs.aimY},         {"aimStep", gs.aimStep},
      {"shotDir", gs.shotDir},     {"speedDiv", gs.speedDiv}, {"shotX", gs.shotX},
      {"shotY", gs.shotY},         {"curColour", gs.curColour}, {"colourCount", gs.colourCount},
      {"hitCol", gs.hitCol},       {"hitRow", gs.hitRow},     {"shotDone", gs.shotDone},
      {"gameOver", gs.gameOver},   {"score", gs.score},       {"level", gs.level},
      {"introShown", gs.introShown}, {"fxOn", gs.fxOn},       {"musicOn", gs.musicOn},
      {"timeLeft", gs.timeLeft},   {"continueFlag", gs.continueFlag}, {"pulse", gs.pulse},
      {"builtLevel", gs.builtLevel}, {"stageStart", gs.stageStart},
  };
  for (const auto& n : numbers) field(n.name, jsonNumber(n.value));
  field("menuKey", jsonString(gs.menuKey));

  std::string cells = "[";
  for (float cell : grid.cells()) {
    // A size above 1 means something already follows the opening bracket, so commas fall only
    // between cells.
    if (cells.size() > 1) cells += ", ";
    cells += jsonNumber(cell);
  }
  field("grid", cells + "]");

  std::string palette = "[";
  for (int i = 0; i < 16; ++i) {
    if (i > 0) palette += ", ";
    palette += std::to_string(colourValue(machine.screen.paletteEntry(i)));
  }
  field("palette", palette + "]");

  const TextCursor& cursor = machine.screen.cursor();
  field("cursor", "{\"row\": " + std::to_string(cursor.row) + ", \"col\": " + std::to_string(cursor.column) + "}");
  field("textColour", std::to_string(cursor.colour));

  const MusicState music = machine.speaker.musicState();
  // The names put in here are fixed plain words, so they need quotes but no escaping through
  // jsonString.
  field("speaker", "{\"tempo\": " + std::to_string(music.tempo) + ", \"noteLength\": " + std::to_string(music.noteLength) +
                       ", \"octave\": " + std::to_string(music.octave) + ", \"articulation\": \"" +
                       articulationName(music.articulation) + "\", \"musicMode\": \"" +
                       (music.musicMode == MusicMode::Background ? "background" : "foreground") +
                       "\", \"queued\": " + std::to_string(machine.speaker.queuedEntries()) + "}");

  // Written without `field` because the last member may have no comma after it; a new field
  // belongs above this line.
  out += "  \"randomState\": " + std::to_string(machine.random.state()) + "\n}\n";
  return out;
}

}  // namespace vortaki::replay
