// Typed text in the PC's character set, code page 437: what the keyboard
// service hands the game for a key that types a character.
#pragma once

#include <cstdint>

namespace vortaki {

// The code page 437 character of a code point: ASCII as it is, the Latin-1
// letters and signs that code page 437 has at their 437 codes, 0 for none.
char cp437Of(std::uint32_t codepoint);

// The next code point of a UTF-8 string; advances p. Malformed bytes read as
// a code point that maps to nothing.
std::uint32_t nextCodepoint(const unsigned char*& p);

}  // namespace vortaki
