// The victory sequence and the farewell page.
#pragma once

namespace vortaki {

void ShowVictory();
// Shows the farewell page; the program then ends.
void QuitGame();

}  // namespace vortaki
