// The instructions page, scrolled in over the title.
#pragma once

namespace vortaki {

void ShowInstructions();

}  // namespace vortaki
