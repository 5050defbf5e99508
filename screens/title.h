// The title screen with its sliding word-mark, and the palette pulse.
#pragma once

namespace vortaki {

void ShowTitle();
// One step of the pulse: waits for the next display frame, then sets the
// attribute to the red level of the advanced phase.
void PulseStep(float& phase, int attribute);

}  // namespace vortaki
