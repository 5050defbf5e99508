// Typed text as the PC's character set has it.
#include "services/code_page_437.h"

#include <cstddef>

namespace vortaki {

// Latin-1 letters and signs that code page 437 has, at their 437 codes.
char cp437Of(std::uint32_t codepoint) {
  static constexpr std::uint16_t kHigh[] = {
      0xC7, 0xFC, 0xE9, 0xE2, 0xE4, 0xE0, 0xE5, 0xE7, 0xEA, 0xEB, 0xE8, 0xEF, 0xEE, 0xEC, 0xC4, 0xC5,
      0xC9, 0xE6, 0xC6, 0xF4, 0xF6, 0xF2, 0xFB, 0xF9, 0xFF, 0xD6, 0xDC, 0xA2, 0xA3, 0xA5, 0x20A7, 0x192,
      0xE1, 0xED, 0xF3, 0xFA, 0xF1, 0xD1, 0xAA, 0xBA, 0xBF};
  if (codepoint < 0x80) return static_cast<char>(codepoint);
  for (std::size_t i = 0; i < sizeof kHigh / sizeof kHigh[0]; ++i) {
    if (kHigh[i] == codepoint) return static_cast<char>(0x80 + i);
  }
  switch (codepoint) {
    case 0xDF: return static_cast<char>(0xE1);  // sharp s
    case 0xB0: return static_cast<char>(0xF8);  // degree
    case 0xA1: return static_cast<char>(0xAD);
    case 0xAB: return static_cast<char>(0xAE);
    case 0xBB: return static_cast<char>(0xAF);
    case 0xBD: return static_cast<char>(0xAB);
    case 0xBC: return static_cast<char>(0xAC);
    case 0xB1: return static_cast<char>(0xF1);
    case 0xF7: return static_cast<char>(0xF6);
    case 0xB5: return static_cast<char>(0xE6);
    case 0xA7: return static_cast<char>(0x15);
    default: return 0;
  }
}

// The next code point of a UTF-8 string; advances p. Malformed bytes read as
// a code point that maps to nothing.
std::uint32_t nextCodepoint(const unsigned char*& p) {
  const unsigned char lead = *p++;
  int extra = 0;
  std::uint32_t cp = 0;
  if (lead < 0x80) return lead;
  if ((lead & 0xE0) == 0xC0) { extra = 1; cp = lead & 0x1F; }
  else if ((lead & 0xF0) == 0xE0) { extra = 2; cp = lead & 0x0F; }
  else if ((lead & 0xF8) == 0xF0) { extra = 3; cp = lead & 0x07; }
  else return 0xFFFD;
  for (int i = 0; i < extra; ++i) {
    if ((*p & 0xC0) != 0x80) return 0xFFFD;  // stops at the terminator too
    cp = (cp << 6) | (*p++ & 0x3F);
  }
  return cp;
}

}  // namespace vortaki
