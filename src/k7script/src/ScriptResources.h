#pragma once

namespace Qvx {

// Registers the scripting module's resources: the set-up scripts under ":/js". Safe to call more than once.
void initScriptResources();

} // namespace Qvx
