#pragma once

// The full-screen GPU passes that derive converted maps from the rendered channels of a stack and the
// texture set's mesh maps: the mixed ambient occlusion, the tangent-space normal maps and the legacy shading
// maps. Each draws once into a new texture of the export size and sets its own framebuffer attachment and
// states, since the GL worker thread is shared with other services.
//
// Threads: only the thread that owns the GL context in `context` (the OpenGL manager's worker during an
// export). Inputs are textures already finished by their producer.

#include "export/src/ExportChannelMixing.h"
#include "export/src/ExportTextureSet.h"
#include "oglutils/src/OglContextData.h"

#include <memory>
#include <vector>

namespace Qvx {

// A texture made by an export pass, deleted with its last holder (in the context current then).
using SharedGlTexture = std::shared_ptr<OglUtils::OglAutoTexture>;

// Makes the passes' programs reachable in the Qt resources, with the shader library they import. Safe to call
// more than once.
void initExportPassResources();

// Input 0 is the ambient occlusion channel. Null when the texture set has no AO mesh map and input 0 has no
// texture. GL_R8.
SharedGlTexture generateMixedAO(
    OglUtils::OglContextData& context, const ExportTextureSet& set, const std::vector<ResolvedInput>& inputs);
// Inputs as the converted map's bindings; `mode` its conversion. GL_RGBA32F; null only when its program does
// not build (every pass gives null then, after logging why).
SharedGlTexture generateUberMap(
    OglUtils::OglContextData& context, const ExportTextureSet& set, int mode, const std::vector<ResolvedInput>& inputs);
// Input 0 is the height's gradient, input 1 the normal channel. Null when the texture set has no normal mesh
// map and neither input has a texture. GL_RGBA32F with alpha 1; `directX` flips green.
SharedGlTexture generateNormalMap(OglUtils::OglContextData& context, const ExportTextureSet& set,
    const std::vector<ResolvedInput>& inputs, bool directX);

} // namespace Qvx
