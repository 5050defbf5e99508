// The VORTAKI word-mark: seven outlined block capitals filled light blue,
// with holes cut in black and a cyan relief edge, on a three-coloured
// underline bar. Drawn at the top left of the screen, inside x 54..281,
// y 13..59, where the title captures it.
#pragma once

namespace vortaki {

void DrawWordMark();

}  // namespace vortaki
