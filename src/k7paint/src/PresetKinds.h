#pragma once

namespace Qvx {

// Start-up, once the class registry exists: the data classes of the preset kinds (tool presets, smart
// materials, smart masks) and the procedures that rebuild the presets a project's resource list names from
// the version data the project carries. GUI thread, before any project is opened; again is harmless.
void registerPresetKinds();

} // namespace Qvx
