// The alien faces and the play screen.
#pragma once

namespace vortaki {

void BuildAlienSprites();
void DrawAlien();
void DrawPlayScreen();
void DrawLayout();

}  // namespace vortaki
