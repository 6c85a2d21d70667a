#pragma once

#include "oglutils/src/OglInclude.h"
#include "oglutils/src/OglTexture.h"
#include "renderer/src/RendererCamera.h"

#include <Eigen/Geometry>
#include <cstdint>

namespace Qvx {

namespace OglUtils {
class OglContextData;
struct OglStates;
} // namespace OglUtils

namespace K7Renderer {

class CompositorContext;

// A screen region in logical pixels (the scissor box of a frame is in device pixels). Empty when max < min on
// an axis; a box whose max equals its min is not empty. As a size, max is exclusive.
using Region = Eigen::AlignedBox<std::int32_t, 2>;

// The image handed to a pass: a GL name (0 none) and its description.
using OglTextureRef = OglUtils::OglTexture;
// A texture the renderer makes and deletes itself (kept, pooled and temporary textures).
using OwnedTexture
    = OglUtils::OglSmartTexture<OglUtils::OglSmartCreationDefaultPolicy, OglUtils::OglSmartCopyDisabledPolicy>;

// The frame a pass draws into, built from its output texture.
struct FrameDescription
{
    FrameDescription(const OglUtils::OglTextureDesc& desc, const float ratio[2]);
    FrameDescription(const int size[2], GLenum format, const float ratio[2]);

    // Starts from the default state set with the viewport over the whole target, the scissor box when it has a
    // positive size and the sRGB-write flag, applies it by difference and clears.
    void clear(OglUtils::OglContextData& context, const float rgba[4], float depth, GLbitfield mask) const;
    // Viewport from the camera, scissor from the box when it has a positive size, sRGB write from the format.
    void applyViewport(const Camera& camera, OglUtils::OglStates& states) const;
    // The camera's viewport scaled to device pixels, each coordinate rounded half away from zero.
    Region toPixelRect(const Camera& camera) const;
    Region toPixelBox(const Region& box) const;
    // The target in logical pixels.
    Region logicalViewport() const;
    // Whether the scissor box is applied: min < max on both axes, and it leaves part of the target out.
    bool hasScissor() const;

    uint32_t width = 0;
    uint32_t height = 0;
    Region scissor;
    // The target is sRGB-encoded: drawing converts on write.
    bool srgbWrite = false;
    // The target stores linear values (float, half float or sRGB): shaders write linear colour.
    bool linearOutput = false;
    float pixelRatioX = 1.f;
    float pixelRatioY = 1.f;
    GLenum internalFormat = 0;
};

// Float or half-float components, or sRGB encoding: the format holds linear colour.
bool isLinearCapable(GLenum internalFormat);

// Owned by the calling pass and read by the uniform setters of the materials.
struct FrameRenderParameters
{
    int32_t shadowTexture = 0;
    int32_t frameIndex = 0;
    int32_t subsurfaceDiffuseTexture = 0;
    int32_t subsurfaceDepthTexture = 0;
    int32_t subsurfaceSampleCount = 16;
};

// What a drawn item's uniform setter receives besides the program and textures binders.
struct RendererParameters
{
    enum Change : uint32_t
    {
        FaceSignChanged = 1,
        FlagChanged = 2,
        Everything = 7,
    };

    const FrameDescription* frame = nullptr;
    const Camera* camera = nullptr;
    const FrameRenderParameters* passParameters = nullptr;
    // +1 while front faces are drawn, -1 while back faces are (cull face GL_FRONT).
    int32_t faceSign = 0;
    bool flag = false;
    uint32_t changes = 0;
};

// One compositing pass of a chain. The chain asks its answers to operations 2 to 9 before it draws and decides
// from them where the pass draws, in which format and over which region; then it calls render. Owned by its
// chain entry; destroyResources comes once, right before the destructor.
class Compositor
{
public:
    enum InputUsage
    {
        SampledInput = 0,
        InPlace = 1,
    };
    enum OutputUsage
    {
        Accumulate = 0,
        Replace = 1,
        NoOutput = 2,
    };
    enum DepthUsage
    {
        NoDepthNeeded = 0,
        UsesDepth = 1,
        NoDepth = 2,
    };

    Compositor() = default;
    virtual ~Compositor();
    Compositor(const Compositor&) = delete;
    Compositor& operator=(const Compositor&) = delete;

    virtual bool isEnabled() const = 0;
    virtual int inputUsage() const = 0;
    virtual int outputUsage() const = 0;
    virtual int depthUsage() const = 0;
    virtual GLenum outputFormat(GLenum requested) const = 0;
    virtual GLenum inputFormat(GLenum outputFormat) const = 0;
    virtual Region damagedRegion(
        const Region& inputDamage, const Camera& camera, const FrameDescription& frame, CompositorContext& context)
        = 0;
    virtual Region inputRegion(const Region& outputRegion, const Camera& camera) const = 0;
    virtual void render(const OglTextureRef& input, const Camera& camera, const FrameDescription& frame,
        const OglTextureRef& output, CompositorContext& context)
        = 0;
    // Drops GPU objects the pass can rebuild; the pass stays in its chain.
    virtual void releaseResources(OglUtils::OglContextData& context);
    virtual void destroyResources(OglUtils::OglContextData& context) = 0;
};

} // namespace K7Renderer
} // namespace Qvx
