// Aiming the cannon and flying a fired alien.
#pragma once

namespace vortaki {

void AimLeft();
void AimRight();
void FireShot();
void AdvanceShot();
void CheckHit();

}  // namespace vortaki
