#pragma once

// The slope of a height image as a two-component texture: a Sobel gradient of the image's matte scaled by half
// the image size, edge texels mixed from their composite taps, zero outside the UV triangles. Engine thread,
// engine context current.

#include "oglutils/src/OglInclude.h"
#include "oglutils/src/OglTexture.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Qvx::PaintEngine {

class EngineRenderContext;
struct EngineMeshMaps;

// A new pool texture of the source's size in `internalFormat` (two components); `components` is the source's
// component count (which matte it takes). Without mesh maps every texel counts as outside and reads zero.
OglUtils::OglTexture slopeTexture(EngineRenderContext& context, const OglUtils::OglTexture& source,
    GLenum internalFormat, uint32_t components, const EngineMeshMaps* maps);

// The four fragment pieces (header, RG, R, body) for a source of `components` components.
std::vector<std::string> slopeFragmentPieces(uint32_t components);

} // namespace Qvx::PaintEngine
