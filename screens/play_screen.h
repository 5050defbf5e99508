// The alien faces and the play screen.
#pragma once

namespace vortaki {

// Attributes 1..15 set to black, in that order: a picture is built behind
// the blacked-out palette and revealed at once by restoring it.
void BlackOutPalette();
void BuildAlienSprites();
void DrawAlien();
void DrawPlayScreen();
void DrawLayout();

}  // namespace vortaki
