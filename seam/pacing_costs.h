// The cost table of the emulated machine: what each step of the game and
// each service operation costs in emulated time. Calibrated so that a shot,
// a wipe, a flicker and a scroll take as long on screen as they should; see
// docs/pacing.md for the targets and the figures measured.
#pragma once

#include "seam/time_base.h"

namespace vortaki::pacing {

// Recorded games depend on these costs (the colours are drawn from the
// clock): raise this with any change of a cost below.
inline constexpr int kCostTableVersion = 2;

inline constexpr Nanos kDispatchPoint = 5'000;      // one step of a game routine
inline constexpr Nanos kServiceCall = 1'000;        // fixed part of any service operation
inline constexpr Nanos kPixelSet = 100;             // setPixel, line and circle pixels
inline constexpr Nanos kPixelFill = 20;             // filled boxes, clears, flood fills, per pixel
inline constexpr Nanos kPixelPut = 1'000;           // image put, per pixel
inline constexpr Nanos kPixelCapture = 20;          // image capture, per pixel
inline constexpr Nanos kCharacter = 320'000;        // one character drawn into its cell
inline constexpr Nanos kScroll = 200'000;           // the text window moved up one row (see docs/pacing.md)
inline constexpr Nanos kKeyPoll = 1'000;            // pollKey
inline constexpr Nanos kPaletteEntry = 1'000;       // one DAC write

}  // namespace vortaki::pacing
