// The options screen: FX, MUSIC, SPEED and SENS.
#pragma once

namespace vortaki {

void ShowOptions();

}  // namespace vortaki
