// The colour marks: an aid for players who cannot tell the alien colours
// apart. Each of the four alien colours (attributes 2, 3, 4, 5: green, cyan,
// red, magenta) has its own black-and-white shape, drawn over the middle of
// every alien a picture shows and inside the cannon's muzzle, between the
// face's eyes and its mouth. Where the aliens stand comes from the frame's
// figures, as the game drew them; the marks go into a host's overlay, never
// into the game's picture.
#pragma once

#include "seam/frame.h"
#include "host/picture/overlay.h"

namespace vortaki {

// A mark's size with its black outline; its middle is the figure's.
inline constexpr int kColourMarkSize = 13;

// The ink of the mark of `colour` at (x, y) of its 13 x 13 square; None
// outside the shape, and everywhere for a colour that is no alien's.
Ink colourMarkInk(int colour, int x, int y);

// Draws the marks of every figure `frame` shows in an alien colour into
// `overlay` (which the caller cleared). A figure whose colour the palette
// shows as black (a picture being built) is not seen, and gets none.
void drawColourMarks(const Frame& frame, Overlay& overlay);

}  // namespace vortaki
