#pragma once

// The editor previews' renderers over the preview module's scenes: the material preview's sphere (its own
// sphere scene, the viewer's shader and environment) and the stroke preview's plane (user0 on a flat plane seen
// by a fixed camera). installEditorPreviewFactories installs this factory at start-up.
#include "painteditor/src/PreviewRenderer.h"

namespace Qvx {

// Null for a kind it does not know. GUI thread; the preview module's meshes must be reachable ("qt:///").
std::unique_ptr<PreviewRenderer> createEditorPreviewRenderer(PreviewRenderer::Kind kind);

} // namespace Qvx
