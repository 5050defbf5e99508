// The six stages: layouts, the stage-clear test with its time bonus, the
// game over with its continue choice, and the hand-over to the victory.
#pragma once

#include "game/program_flow.h"

namespace vortaki {

// Builds the stage of `level` and returns PlayLoopEntry; for level 7 runs the
// victory and returns RestartPoint.
Entry BuildStage();
void CheckStageClear();
void StagePassed();
void GameOver();

}  // namespace vortaki
