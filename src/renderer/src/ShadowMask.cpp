/*
 * Accumulates a shadow mask over several frames by drawing the scene from the environment's light
 * rays, a batch at a time. render decides whether to restart, wait or go on; renderBatch prepares
 * the target and, on a restart, redraws the camera's depth and normals; accumulateRay draws a
 * shadow map for one ray and adds its contribution to the mask. The mask lives in the compositor
 * context under ShadowMaskKey, not in the output argument. The restart flag, the hash of the
 * inputs and the count of processed rays carry the progress from frame to frame.
 */
#include "renderer/src/ShadowMask.h"

#include "engines/ecs/src/Registry.h"
#include "oglutils/src/OglContextData.h"
#include "oglutils/src/OglProgram.h"
#include "oglutils/src/OglStates.h"
#include "renderer/src/BlitCompositor.h"
#include "renderer/src/CameraSetup.h"
#include "renderer/src/CompositorChain.h"
#include "renderer/src/DrawQueues.h"
#include "renderer/src/EnvironmentLighting.h"
#include "renderer/src/RenderableEntity.h"
#include "renderer/src/World.h"
#include "utils/src/HashCombine.h"

#include <QString>
#include <array>
#include <cfloat>
#include <cmath>
#include <vector>

namespace Qvx {
namespace K7Renderer {

namespace {

using OglUtils::OglTextureDesc;

// Wrap T follows wrap S; the filters stay at the sampler default of nearest.
const OglUtils::OglSamplerParam kClampSampler[] = { { GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE, {} } };

OglTextureDesc immutableDesc(uint32_t width, uint32_t height, GLenum format)
{
    return OglTextureDesc { width, height, OglTextureDesc::Immutable, format };
}

// A new texture, the old one deleted, when the wanted description differs.
void ensureTexture(OwnedTexture& texture, const OglTextureDesc& desc)
{
    if (texture.id() != 0 && texture.desc() == desc)
        return;
    OwnedTexture made = OwnedTexture::create(desc);
    texture = std::move(made);
}

Eigen::AlignedBox3f emptyBox()
{
    // The corners are inverted: the first extend sets both of them, and until then isEmpty() is
    // true, which accumulateRay tests.
    return Eigen::AlignedBox3f(Eigen::Vector3f::Constant(FLT_MAX), Eigen::Vector3f::Constant(-FLT_MAX));
}

} // namespace

struct ShadowMask::Impl_
{
    uint64_t lightsPerFrame = 1;
    float bias = 0.0025f;
    float slopeBias = 0.0005f;
    float jitter = 3.0f;
    float normalShadowed = 0.0f;
    float normalLit = 0.45f;
    int32_t mask = -1;
    bool accumulating = false;
    // Raised by invalidate, a changed hash or a vanished mask, and lowered only after a batch has
    // run, so a restart that cannot run yet stays pending.
    bool restart = true;
    bool continuous = false;
    int32_t frameCounter = 0;
    bool enabled = false;
    bool paused = false;
    uint64_t processed = 0;
    uint64_t inputsHash = 0;
    Eigen::AlignedBox3f sceneBounds = emptyBox();
    // Takes clip space back to world space for the camera the scene buffers were drawn with;
    // refreshed together with them.
    Eigen::Matrix4f invMVP = Eigen::Matrix4f::Identity();
    const OglUtils::OglProgram* program = nullptr;
    OwnedTexture sceneDepth;
    OwnedTexture sceneNormalW;
    OwnedTexture shadowMap;
    RenderQueues::CapacityHints queueHints {};

    void renderBatch(const std::vector<LightRay>& rays, float rotation, const Camera& camera,
        const FrameDescription& frame, CompositorContext& context);
    void renderSceneBuffers(const Camera& camera, const FrameDescription& frame, CompositorContext& context);
    void accumulateRay(const LightRay& ray, float rotation, const OglUtils::OglTexture& result,
        const Eigen::Vector2f& jitterSize, CompositorContext& context);

    // The fixed-size matrix needs aligned storage, also when make_unique allocates this struct.
    EIGEN_MAKE_ALIGNED_OPERATOR_NEW
};

ShadowMask::ShadowMask()
    : impl_(std::make_unique<Impl_>())
{
}

ShadowMask::~ShadowMask()
{
    impl_->shadowMap.reset();
    impl_->sceneNormalW.reset();
    impl_->sceneDepth.reset();
}

bool ShadowMask::isEnabled() const
{
    return impl_->enabled;
}

int ShadowMask::inputUsage() const
{
    return InPlace;
}

int ShadowMask::outputUsage() const
{
    return NoOutput;
}

int ShadowMask::depthUsage() const
{
    return NoDepth;
}

GLenum ShadowMask::outputFormat(GLenum requested) const
{
    return requested;
}

GLenum ShadowMask::inputFormat(GLenum outputFormat) const
{
    return outputFormat;
}

Region ShadowMask::damagedRegion(const Region&, const Camera& camera, const FrameDescription&, CompositorContext&)
{
    return camera.viewport;
}

Region ShadowMask::inputRegion(const Region&, const Camera&) const
{
    return Region();
}

// Nothing is released here; the textures stay until the destructor.
void ShadowMask::destroyResources(OglUtils::OglContextData&) { }

void ShadowMask::setEnabled(bool enabled)
{
    impl_->enabled = enabled;
}

// Only stores the values. All but lightsPerFrame enter inputsHash, so a change to one restarts the
// mask at the next enabled render, while a new batch size simply applies from the next batch.
void ShadowMask::setParameters(uint64_t lightsPerFrame, float bias, float slopeBias, float jitter, float normalShadowed,
    float normalLit, int32_t mask)
{
    Impl_& d = *impl_;
    d.lightsPerFrame = lightsPerFrame;
    d.bias = bias;
    d.slopeBias = slopeBias;
    d.jitter = jitter;
    d.normalShadowed = normalShadowed;
    d.normalLit = normalLit;
    d.mask = mask;
}

void ShadowMask::invalidate()
{
    impl_->restart = true;
}

void ShadowMask::setContinuous(bool continuous)
{
    impl_->continuous = continuous;
}

void ShadowMask::setPaused(bool paused)
{
    impl_->paused = paused;
}

bool ShadowMask::isAccumulating() const
{
    // The stored flag is refreshed only by render, so the test of enabled makes switching off
    // count at once.
    return impl_->accumulating && impl_->enabled;
}

uint64_t ShadowMask::processedRays() const
{
    return impl_->processed;
}

// Two equal hashes let accumulation go on. The rays, their rotation and the scene's contents are
// not part of the hash, so a change to those needs invalidate() to restart the mask.
uint64_t ShadowMask::inputsHash(const FrameDescription& frame, const Camera& camera) const
{
    const Impl_& d = *impl_;
    uint64_t seed = 0;
    hashCombine64(seed, frame.width);
    hashCombine64(seed, frame.height);
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 4; ++row)
            hashCombine64(seed, floatHash64(camera.view(row, column)));
    hashCombine64(seed, intHash64(camera.kind));
    hashCombine64(seed, floatHash64(camera.fovY));
    hashCombine64(seed, floatHash64(camera.aspect));
    if (camera.kind == Camera::Orthographic) {
        hashCombine64(seed, floatHash64(camera.width));
        hashCombine64(seed, floatHash64(camera.height));
    }
    for (float value : { d.bias, d.slopeBias, d.jitter, d.normalShadowed, d.normalLit })
        hashCombine64(seed, floatHash64(value));
    hashCombine64(seed, intHash64(d.mask));
    return seed;
}

// Looks from the rotated direction p toward the origin. The rotation counts full turns about Y:
// 0.25 takes (1, 0, 0) to (0, 0, -1).
Eigen::Matrix4f ShadowMask::lightView(const Eigen::Vector3f& d, float rotation)
{
    const float theta = rotation * 2.f * float(M_PI);
    const float c = std::cos(theta);
    const float s = std::sin(theta);
    const Eigen::Vector3f p(c * d.x() + s * d.z(), d.y(), -s * d.x() + c * d.z());
    Eigen::Vector3f side = (-p).cross(Eigen::Vector3f::UnitY());
    // With p along Y the cross product vanishes and cannot be normalised, so X serves as the side
    // axis.
    side = side.squaredNorm() < 1e-6f ? Eigen::Vector3f::UnitX() : side.normalized();
    const Eigen::Vector3f up = side.cross(-p);
    Eigen::Matrix4f view = Eigen::Matrix4f::Identity();
    view.block<1, 3>(0, 0) = side.transpose();
    view(0, 3) = -side.dot(p);
    view.block<1, 3>(1, 0) = up.transpose();
    view(1, 3) = -up.dot(p);
    // p is the backward axis, as the camera looks down -z. The eye at p maps to the origin, and
    // the world origin to z = -p.p, in front of the camera.
    view.block<1, 3>(2, 0) = p.transpose();
    view(2, 3) = -p.dot(p);
    return view;
}

Camera ShadowMask::lightCamera(
    const Eigen::Vector3f& direction, float rotation, int32_t mask, const Eigen::AlignedBox3f& sceneBounds)
{
    const Eigen::Matrix4f view = lightView(direction, rotation);
    const Eigen::Matrix3f axes = view.block<3, 3>(0, 0);
    Eigen::AlignedBox3f fitted = emptyBox();
    // The eight corners of the rotated box give its exact extent along the light's axes. Applying
    // the rotation alone is enough for x and y, because p is perpendicular to side and up and
    // their translations are about zero.
    for (int corner = 0; corner < 8; ++corner)
        fitted.extend(axes * sceneBounds.corner(Eigen::AlignedBox3f::CornerType(corner)));
    // View depth is p.p - p.x: the near plane sits at the largest value along p, the far one at the smallest.
    const float eyeDepth = -view(2, 3);
    // For a unit p, eyeDepth is 1: a box from -0.5 to 0.5 along p gives 0.5 and 1.5, which the
    // margin of 0.011 widens to 0.489 and 1.511.
    float zNear = eyeDepth - fitted.max().z();
    float zFar = eyeDepth - fitted.min().z();
    // A margin keeps casters that touch the box from being clipped by rounding, and gives flat scenes (a
    // plane seen along its normal) a depth range at all.
    const float depthMargin = 0.01f * (zFar - zNear) + 1e-3f;
    zNear -= depthMargin;
    zFar += depthMargin;
    Eigen::Vector2f low = fitted.min().head<2>();
    Eigen::Vector2f high = fitted.max().head<2>();
    // A scene without width on one axis would make the projection divide by zero; an extent of 2
    // to 2 becomes 1.999 to 2.001.
    for (int axis = 0; axis < 2; ++axis)
        if (high[axis] - low[axis] < 1e-6f) {
            low[axis] -= 1e-3f;
            high[axis] += 1e-3f;
        }
    Camera light;
    static_cast<Projection&>(light) = makeOrthographic(low.x(), high.x(), low.y(), high.y(), zNear, zFar);
    light.view = view;
    light.viewport = Region(Eigen::Vector2i(0, 0), Eigen::Vector2i(int(kShadowMapSize), int(kShadowMapSize)));
    light.visibilityMask = mask;
    return light;
}

void ShadowMask::render(const OglTextureRef&, const Camera& camera, const FrameDescription& frame, const OglTextureRef&,
    CompositorContext& context)
{
    Impl_& d = *impl_;
    ecs::World* world = context.world();
    const Environment* environment = nullptr;
    if (world) {
        ecs::Registry& registry = world->registry;
        // The tag counts only while the entity that owns it is still valid.
        if (registry.hasTag<Environment>() && registry.valid(registry.tagOwner<Environment>()))
            environment = registry.tryTag<Environment>();
    }
    if (d.enabled && environment && environment->lightRays && !environment->lightRays->empty()) {
        const std::vector<LightRay>& rays = *environment->lightRays;
        const uint64_t hash = inputsHash(frame, camera);
        d.restart = d.restart || hash != d.inputsHash;
        // Without the earlier mask the rays already counted are lost, so going on would leave them
        // out of the sum.
        if (!d.restart && context.findTexture(CompositorContext::ShadowMaskKey).id == 0)
            d.restart = true;
        // A pause holds the work done so far but does not block a restart, so a paused mask still
        // gets its first batch after a change.
        if (d.paused && !d.restart)
            return;
        if (d.restart)
            d.processed = 0;
        // A batch must fit whole, which keeps rays[processed] in range: with 10 rays and 3 per
        // frame, batches start at 0, 3 and 6, and accumulation stops at 9.
        d.accumulating = d.processed + d.lightsPerFrame <= rays.size();
        if (d.accumulating) {
            d.inputsHash = hash;
            d.renderBatch(rays, environment->rotation, camera, frame, context);
            // Lowered after the batch, because renderBatch reads it to decide on clearing and
            // redrawing.
            d.restart = false;
        }
    } else {
        // Nothing to accumulate: the viewer must stop asking for frames.
        d.accumulating = false;
    }
    // If the flag is still raised, no batch has replaced the old mask, so it is removed rather
    // than left in place for inputs it does not match.
    if (d.restart)
        context.removeTexture(CompositorContext::ShadowMaskKey);
}

void ShadowMask::Impl_::renderBatch(const std::vector<LightRay>& rays, float rotation, const Camera& camera,
    const FrameDescription& frame, CompositorContext& context)
{
    OglUtils::OglContextData& gl = *context.glContext();
    const OglUtils::OglTexture result = context.acquireTexture(
        CompositorContext::ShadowMaskKey, 0, immutableDesc(frame.width, frame.height, GL_RG16F));
    // Later batches add to what the texture holds, so only a restart clears it.
    if (restart) {
        gl.framebufferBinder.attachTextures(result, 0, OglUtils::OglTexture {});
        OglUtils::OglStates states;
        gl.framebuffer.setupStates(states);
        gl.setStates(states);
        gl.clear({ { 0.f, 0.f, 0.f, 0.f } }, 1.f, GL_COLOR_BUFFER_BIT);
        frameCounter = 0;
    }
    // Unless continuous is set, the depth, normals, bounds and matrix from the restart serve the
    // remaining batches; a changed camera view alters the hash and so brings a restart.
    if (restart || continuous)
        renderSceneBuffers(camera, frame, context);
    // A null program is asked for again at the next batch; until then rays are counted but not
    // drawn.
    if (!program) {
        initRendererResources();
        program = loadRenderableProgram(QStringLiteral("shadow-mask"), gl);
    }
    // Turns jitter from shadow map texels into a fraction of the map's width.
    const Eigen::Vector2f jitterSize = Eigen::Vector2f::Constant(jitter / float(kShadowMapSize));
    ensureTexture(shadowMap, immutableDesc(kShadowMapSize, kShadowMapSize, GL_DEPTH_COMPONENT32F));
    // Indexed by processed, not i: accumulateRay advances it, so each batch goes on where the last
    // one ended.
    for (uint64_t i = 0; i < lightsPerFrame; ++i)
        accumulateRay(rays[processed], rotation, result, jitterSize, context);
    if (continuous)
        ++frameCounter;
}

void ShadowMask::Impl_::renderSceneBuffers(
    const Camera& camera, const FrameDescription& frame, CompositorContext& context)
{
    OglUtils::OglContextData& gl = *context.glContext();
    Camera viewing = camera;
    // This pass's own mask replaces the camera's, so the camera and the lights select entities by
    // the same bits.
    viewing.visibilityMask = mask;
    const int size[2] = { int(frame.width), int(frame.height) };
    const float ratio[2] = { frame.pixelRatioX, frame.pixelRatioY };
    const FrameDescription sceneFrame(size, GL_DEPTH_COMPONENT32F, ratio);
    RenderQueues queues(Shadow, &queueHints);
    context.gatherRenderLists(queues, viewing, sceneFrame);
    invMVP = (camera.projection * camera.view).inverse();
    // Starts empty on each redraw, so casters that are gone no longer widen the box that
    // lightCamera fits.
    sceneBounds = emptyBox();
    for (const DrawItem& item : queues.buckets[2])
        sceneBounds.extend(item.bounds);
    ensureTexture(sceneDepth, immutableDesc(frame.width, frame.height, GL_DEPTH_COMPONENT32F));
    ensureTexture(sceneNormalW, immutableDesc(frame.width, frame.height, GL_RGBA16F));
    gl.framebufferBinder.attachTextures(sceneNormalW.texture(), 0, sceneDepth.texture());
    OglUtils::OglStates states;
    gl.framebuffer.setupStates(states);
    gl.setStates(states);
    gl.clear({ { 0.f, 0.f, 0.f, 0.f } }, 1.f, GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    drawNearToFar(queues, viewing, sceneFrame, frameCounter, gl);
}

void ShadowMask::Impl_::accumulateRay(const LightRay& ray, float rotation, const OglUtils::OglTexture& result,
    const Eigen::Vector2f& jitterSize, CompositorContext& context)
{
    OglUtils::OglContextData& gl = *context.glContext();
    ++processed;
    // Without casters the light has no box to fit: the ray counts as drawn and adds nothing.
    if (sceneBounds.isEmpty() || !program)
        return;
    const Camera light = lightCamera(Eigen::Vector3f(ray.x, ray.y, ray.z), rotation, mask, sceneBounds);
    const float unitRatio[2] = { 1.f, 1.f };
    const FrameDescription lightFrame(shadowMap.desc(), unitRatio);
    const Eigen::Matrix4f lightMatrix = light.projection * light.view;
    {
        const OglUtils::OglTexture* noColor = nullptr;
        // The colour range is empty: this pass fills depth alone, and colour writes are masked as
        // well.
        gl.framebufferBinder.attachTextures(noColor, noColor, shadowMap.texture());
        OglUtils::OglStates states;
        states.colorMask = 0;
        states.viewport = { { 0, 0, int32_t(kShadowMapSize), int32_t(kShadowMapSize) } };
        gl.setStates(states);
        gl.clear({ { 0.f, 0.f, 0.f, 0.f } }, 1.f, GL_DEPTH_BUFFER_BIT);
        RenderQueues queues(Shadow, &queueHints);
        context.gatherRenderLists(queues, light, lightFrame);
        drawNearToFar(queues, light, lightFrame, frameCounter, gl);
    }
    gl.framebufferBinder.attachTextures(result, 0, OglUtils::OglTexture {});
    OglUtils::OglStates states;
    gl.framebuffer.setupStates(states);
    states.set(OglUtils::OglStates::Blend, true);
    // Source and destination both count in full, so each ray adds to the sum of the earlier ones
    // instead of replacing it.
    states.setBlend(GL_ONE, GL_ONE);
    gl.setStates(states);
    OglUtils::OglProgram::Binder binder(*program);
    OglUtils::setMat4(binder.uniform("invMVP"), invMVP.data());
    OglUtils::setMat4(binder.uniform("light_matrix"), lightMatrix.data());
    OglUtils::setFloat(binder.uniform("light_intensity"), ray.weight);
    OglUtils::setVec2(binder.uniform("jitterSize"), jitterSize.data());
    OglUtils::setFloat(binder.uniform("bias"), bias);
    OglUtils::setFloat(binder.uniform("slope_bias"), slopeBias);
    OglUtils::setFloat(binder.uniform("normal_shadowed"), normalShadowed);
    OglUtils::setFloat(binder.uniform("normal_lit"), normalLit);
    const OglUtils::OglSamplerParam* clampBegin = std::begin(kClampSampler);
    const OglUtils::OglSamplerParam* clampEnd = std::end(kClampSampler);
    OglUtils::OglProgram::TextureBinding shadowBinding(binder, "smSampler", shadowMap.id(), clampBegin, clampEnd);
    OglUtils::OglProgram::TextureBinding depthBinding(binder, "sceneZSampler", sceneDepth.id(), clampBegin, clampEnd);
    OglUtils::OglProgram::TextureBinding normalBinding(
        binder, "sceneNormalWSampler", sceneNormalW.id(), clampBegin, clampEnd);
    glDrawArrays(GL_TRIANGLES, 0, 3);
}

} // namespace K7Renderer
} // namespace Qvx
