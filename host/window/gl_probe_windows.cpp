// On Windows SDL draws through Direct3D, not GL: there is nothing to probe,
// and the renderer chosen tells itself whether it draws on the CPU.
#include "host/window/gl_probe.h"

namespace vortaki {

GlProbe::GlProbe() = default;
GlProbe::~GlProbe() = default;

GlProbe::Answer GlProbe::answer() { return Answer::Unknown; }

}  // namespace vortaki
