#pragma once

#include "image/src/Surface.h"
#include "oglutils/src/OglProgram.h"
#include "oglutils/src/OglSampler.h"
#include "oglutils/src/OglTexture.h"

#include <cstdint>
#include <list>
#include <memory>
#include <utility>

namespace Qvx::GpGpu {

struct Context;

// A colour transform: a fragment program that computes each target pixel from one source texture.
// Immutable once made; several inputs may share one.
class Transform
{
public:
    virtual ~Transform() = default;
    // Zero-terminated GLSL sources; the pointers stay valid as long as the transform.
    virtual const char* vertexShader() const = 0;
    virtual const char* fragmentShader() const = 0;
    // Sets the uniforms of the bound program for that source.
    virtual void setUniforms(const OglUtils::OglProgram::Binder& binder, const OglUtils::OglTexture& source) const = 0;
};

// One source of composeTransforms: the components it may write (bit 0 red ... bit 3 alpha).
struct TransformInput
{
    OglUtils::OglTexture texture;
    std::shared_ptr<Transform> transform;
    uint32_t colourMask = 0xF;
};

// Sampler parameter lists end at an entry whose name is 0; null leaves nearest filtering and repeat wrapping.
using SamplerParams = const OglUtils::OglSamplerParam*;

// One pass of the transform from the source into the framebuffer and states the caller has set up; false
// (with an error logged) when that framebuffer is incomplete.
bool applyTransform(const Context& context, const OglUtils::OglTexture& source,
    const std::shared_ptr<Transform>& transform, SamplerParams samplerParams = nullptr);

// A new texture (the caller's) of the source's size and flags without mipmaps, in the given internal
// format (0: the source's), holding the transformed source. Name 0 when that format cannot be rendered to.
OglUtils::OglTexture transformTexture(const Context& context, const OglUtils::OglTexture& source,
    const std::shared_ptr<Transform>& transform, GLenum internalFormat = 0, SamplerParams samplerParams = nullptr);

// A new 2^a x 2^b texture (the caller's) cleared to (0, 0, 0, 1) into which every input is drawn in list
// order, each writing only the components of its mask. An empty list gives texture name 0 and no GL work; a
// format that cannot be rendered to gives name 0 too.
OglUtils::OglTexture composeTransforms(const Context& context, const std::list<TransformInput>& inputs,
    GLenum internalFormat, std::pair<int32_t, int32_t> sizeExponents, SamplerParams samplerParams = nullptr);

// From CPU surface to CPU surface: the destination becomes a bottom-up surface whose row 0 is the source's
// row 0, in `pixelFormat` (0: the source's; three-channel formats come back with four channels). An empty
// destination when that format cannot be rendered to.
void transformSurface(const Context& context, const Image::Surface& source, Image::Surface& destination,
    const std::shared_ptr<Transform>& transform, uint32_t pixelFormat = 0);

} // namespace Qvx::GpGpu
