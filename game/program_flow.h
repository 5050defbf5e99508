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

// What start-up sets before the title, one step each: three colours, the aim
// at the apex, the options at their defaults (FX and MUSIC on, SPEED 15,
// SENS big), stage 1.
void SetStartUpValues();

}  // namespace vortaki
