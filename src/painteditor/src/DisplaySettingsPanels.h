#pragma once

// Installs the shader panel (ShaderView), its controller (DataShaderController) and the view-mode selector
// (ViewModeSelector) in the display settings dock's factories, leaving factories already filled (a test's own)
// as they are.
//
// GUI thread only.

namespace Qvx {

void installDisplaySettingsPanels();

} // namespace Qvx
