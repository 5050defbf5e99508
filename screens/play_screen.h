// The alien faces and the play screen.
#pragma once

namespace vortaki {

// Attributes 1..15 set to black, in that order: a picture is built behind
// the blacked-out palette and revealed at once by restoring it.
void BlackOutPalette();
// The face of colour n in the 41 x 41 square at the top left of the screen:
// body, white eyes with black pupils, the striped mouth, the white outline.
// (The game's icon is drawn by it too.)
void DrawFace(int n);
void BuildAlienSprites();
void DrawAlien();
void DrawPlayScreen();
void DrawLayout();
// Tells the screen that the cannon's muzzle now shows `colour` at the aim
// point (0: erased), for the list of figures a host marks. Draws nothing and
// takes no step: the run is the same without it.
void NoteCannon(int colour);

}  // namespace vortaki
