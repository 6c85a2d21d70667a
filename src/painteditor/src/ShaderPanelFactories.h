#pragma once

// Installs the shader panel (ShaderView) and its controller (DataShaderController) in the display settings
// dock's factories, leaving factories already filled (a test's own) as they are.
//
// GUI thread only.

namespace Qvx {

void installShaderPanelFactories();

} // namespace Qvx
