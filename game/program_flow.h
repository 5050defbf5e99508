// The program flow: start-up, the restart point, the menu loop, the play
// loop with its stage clock, and the one error handler. The game's only main loop.
#pragma once

namespace vortaki {

struct Machine;

// The entry points of the flow, in the order in which they follow each other.
enum class Entry { StartUp, RestartPoint, MenuLoop, PlayScreen, PlayLoopEntry, PlayCycle, End };

// Runs the whole program on these services until it ends through the
// farewell page. A host's ProgramStop passes through.
void RunProgram(Machine& machine);

}  // namespace vortaki
