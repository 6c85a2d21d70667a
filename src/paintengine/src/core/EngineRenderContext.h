#pragma once

#include "oglutils/src/OglInclude.h"
#include "oglutils/src/OglSampler.h"
#include "oglutils/src/OglStates.h"
#include "oglutils/src/OglTexture.h"
#include "utils/src/IntegerLog.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace Qvx::OglUtils {
class OglContextData;
class OglProgramCache;
class OglProgram;
class OglStreamBuffer;
class OglTexturePool;
} // namespace Qvx::OglUtils

namespace Qvx::PaintEngine {

class EngineResourceOwner;

// The paint engine's OpenGL toolbox, one per engine back end: the program cache every engine program comes
// from (shared with every other render context made on the same GL context, so each program is compiled once per
// context, not once per engine), a mapped vertex buffer, white and black 4 x 4 textures, and the whole-texture passes
// (copy, fill, premultiply, resample to a power-of-two size) drawn as one full-screen triangle into the shared
// framebuffer of the current context. Engine thread only, with the engine's context current; the frame
// sets the context's GL data (bindFrameState) before any drawing.
class EngineRenderContext
{
public:
    // The scope of one frame's GL data; its end leaves the pointer for the next frame to replace.
    struct FrameScope
    {
    };
    // What the binding operations return; the attachments stay after it ends.
    struct TargetScope
    {
    };

    // The stream ring holds at least a whole page of UV stamps twice over: a run of 64 KiB still fits into half
    // of it after a flush, and runs kept for replay survive the writes of a run that follows.
    static constexpr uint64_t kMinStreamBytes = uint64_t(128) << 10;

    EngineRenderContext(EngineResourceOwner* owner, std::string engineName, uint64_t streamBytes);
    ~EngineRenderContext();
    EngineRenderContext(const EngineRenderContext&) = delete;
    EngineRenderContext& operator=(const EngineRenderContext&) = delete;

    FrameScope bindFrameState(OglUtils::OglContextData* glState);
    OglUtils::OglContextData* glState() const;

    // Colour at level 0 and depth (name 0 detaches) on the shared framebuffer; the viewport of the colour
    // level and its sRGB switch (GL_SRGB8_ALPHA8 only) go into `states`.
    TargetScope bindRenderTarget(const OglUtils::OglTexture& colour, OglUtils::OglStates& states,
        const OglUtils::OglTexture& depth = OglUtils::OglTexture {});
    TargetScope attachTargets(
        const OglUtils::OglTexture& colour, const OglUtils::OglTexture& depth = OglUtils::OglTexture {});
    TargetScope attachTargetList(const OglUtils::OglTexture* first, const OglUtils::OglTexture* last,
        OglUtils::OglStates& states, const OglUtils::OglTexture& depth = OglUtils::OglTexture {});

    // One triangle from gl_VertexID into the target; no vertex buffer.
    void drawFullScreen(const OglUtils::OglTexture& target, OglUtils::OglStates& states);
    // The same, clipped to the viewport the caller placed in `states`.
    void drawFullScreenInViewport(const OglUtils::OglTexture& target, OglUtils::OglStates& states);
    // Three vertices with the states and target already set.
    void drawTriangle();

    void copyTexture(const OglUtils::OglTexture& target, OglUtils::OglStates& states,
        const OglUtils::OglTexture& source, const OglUtils::OglSamplerParam* samplerBegin = nullptr,
        const OglUtils::OglSamplerParam* samplerEnd = nullptr);
    void copyTexture(const OglUtils::OglTexture& target, OglUtils::OglStates& states,
        const OglUtils::OglTexture& source, const std::array<OglUtils::OglSamplerParam, 2>& sampler);

    // The caller owns the returned pool textures and gives them back with OglTexturePool::release.
    OglUtils::OglTexture fillTexture(const OglUtils::OglTextureDesc& desc, const std::array<float, 4>& colour);
    OglUtils::OglTexture premultiplyTexture(const OglUtils::OglTexture& source, GLenum internalFormat = 0);
    // Halves or doubles one octave per pass and axis, bilinearly, until the rounded-up exponents equal the
    // target; the source itself when no pass is needed. The source is never released.
    OglUtils::OglTexture resampleToLog2(const OglUtils::OglTexture& source, std::array<int32_t, 2> targetLog2);

    // A pool texture of the description; storage defined when the pool made it new.
    OglUtils::OglTexture acquireTexture(const OglUtils::OglTextureDesc& desc);
    void releaseTexture(const OglUtils::OglTexture& texture);

    // Names deleted when the context ends.
    void deleteTextureLater(GLuint name);
    void deleteBufferLater(GLuint name);

    OglUtils::OglProgramCache& programs();
    OglUtils::OglTexturePool& texturePool();
    OglUtils::OglStreamBuffer& vertexBuffer();
    OglUtils::OglProgram& copyProgram();
    GLuint whiteTexture() const;
    GLuint blackTexture() const;
    const std::string& engineName() const;
    EngineResourceOwner* owner() const;

private:
    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

using ::Qvx::ceilLog2;

} // namespace Qvx::PaintEngine
