// The rules of the grid: landing, the L test, clearing, dropping and slots.
#pragma once

namespace vortaki {

void LandShot();
void CheckLShape();
void ClearMatches();
void DropLooseAliens();
void MarkSlots();
void RefreshTopRow();

}  // namespace vortaki
