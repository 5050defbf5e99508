// The title screen with its sliding word-mark, the palette pulse, and the
// thin face of the menu (the options screen draws it too).
#pragma once

#include "services/screen.h"

namespace vortaki {

void ShowTitle();
// One step of the pulse: waits for the next display frame, then sets the
// attribute to the red level of the advanced phase.
void PulseStep(float& phase, int attribute);
// The menu's thin face: each pixel of x 241..401, y 130..270 is ANDed with
// its old left neighbour, so every lit run loses its leftmost pixel. The
// store, of kMenuStoreBytes, holds the panel on the way.
void ThinMenuFace(ImageStore& menuImage);

}  // namespace vortaki
