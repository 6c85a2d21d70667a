/*
 * Draws the viewport's 3-D scene and works out how much of it must be redrawn. The viewer records
 * changes as a world box, a UV rectangle or a full redraw; damagedRegion() turns them into a
 * region, and render() clears them as it draws. render() draws the queue buckets in order,
 * replaces one of them by three subsurface passes when that effect is on, and under temporal
 * accumulation draws into a temporary texture that blend() averages into the output. The state
 * kept between frames sits in Impl_.
 */
#include "painteditor/src/SceneRender.h"

#include "data/src/DataException.h"
#include "log/src/LogManager.h"
#include "oglutils/src/OglContextData.h"
#include "oglutils/src/OglMesh.h"
#include "oglutils/src/OglProgram.h"
#include "oglutils/src/OglStates.h"
#include "oglutils/src/ScreenQuad.h"
#include "painteditor/src/DefaultToolResources.h"
#include "renderer/src/BlitCompositor.h"
#include "renderer/src/CompositorChain.h"
#include "renderer/src/DrawQueues.h"
#include "renderer/src/RenderableEntity.h"
#include "utils/src/HashCombine.h"

#include <QDebug>
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>

namespace Qvx {

using K7Renderer::Camera;
using K7Renderer::CompositorContext;
using K7Renderer::FrameDescription;
using K7Renderer::FrameRenderParameters;
using K7Renderer::OglTextureRef;
using K7Renderer::Region;
using K7Renderer::RenderQueues;

namespace {

// Built on first use, so logging does not depend on the initialisation order of statics in other
// source files.
const LogChannel& sceneRenderChannel()
{
    static const LogChannel channel = QStringLiteral("Scene render");
    return channel;
}

// One post-effect record as the pass reads it; a missing or unreadable record is disabled, fingerprint 0.
struct PostEffectSetting
{
    bool enabled = false;
    int32_t count = 0;
    // Hash of both values. render() stores it and damagedRegion() compares it, so a change of
    // either value is noticed without keeping the record.
    uint64_t fingerprint = 0;
};

// Tells Impl_::read() where a setting lives: the member of the root object, the type name that
// member must have, and the integer field taken as the count.
struct RecordSpec
{
    const char* member;
    const char* className;
    const char* countField;
};

const RecordSpec kTemporalRecord = { "temporalAntialiasParameters", "DataTemporalAntialiasParameters", "nbFrames" };
const RecordSpec kSubsurfaceRecord
    = { "subsurfaceScatteringParameters", "DataSubsurfaceScatteringParameters", "nbSamples" };

// The data framework's own failures of a typed lookup.
Object typedRecord(const Object& root, const RecordSpec& spec)
{
    const Object record = root.getObject(spec.member);
    if (record.isNull())
        throw DataException("Null object access is invalid.");
    if (record.typeName() != spec.className)
        throw DataException("Bad typed access : invalid type");
    return record;
}

// Stricter than Eigen's isEmpty(): zero width or height is enough, so (0.2, 0.2) to (0.2, 0.5)
// counts as no change.
bool isEmptyRect(const SceneRender::UvRect& rect)
{
    return (rect.min().array() >= rect.max().array()).any();
}

// The minimum lies above the maximum on both axes. Subtracting the two overflows int32_t, so test
// for emptiness before computing a size.
Region emptyRegion()
{
    return Region(Eigen::Vector2i::Constant(INT32_MAX), Eigen::Vector2i::Constant(INT32_MIN));
}

const float kNoColor[4] = { 0.f, 0.f, 0.f, 0.f };

OglUtils::OglTextureDesc immutableDesc(uint32_t width, uint32_t height, GLenum format)
{
    return OglUtils::OglTextureDesc { width, height, OglUtils::OglTextureDesc::Immutable, format };
}

} // namespace

struct SceneRender::Impl_
{
    explicit Impl_(PostEffectsSource source)
        : postEffects(std::move(source))
    {
    }

    PostEffectsSource postEffects;
    // Starts true so that the first frame covers the whole viewport.
    bool fullRedraw = true;
    bool subsurfaceScatteringDisabled = false;
    // An inverted box is the neutral start for extend(): the first box added replaces it entirely.
    Eigen::AlignedBox3f dirtyBox
        = Eigen::AlignedBox3f(Eigen::Vector3f::Constant(FLT_MAX), Eigen::Vector3f::Constant(-FLT_MAX));
    UvRect dirtyUvRect = UvRect(Eigen::Vector2f::Constant(FLT_MAX), Eigen::Vector2f::Constant(-FLT_MAX));
    uint64_t subsurfaceFingerprint = 0;
    uint64_t temporalFingerprint = 0;
    bool accumulationSuspended = false;
    // Only blend() raises it; invalidate(), a recorded change and a settings change found by
    // damagedRegion() set it back to 0.
    int32_t accumulatedFrames = 0;
    // Null until a blend() has loaded it; not deleted here.
    const OglUtils::OglProgram* blendProgram = nullptr;
    // Each unreadable record is reported once, not in every paint event.
    bool temporalReported = false;
    bool subsurfaceReported = false;

    // Reads the document at each call, so there is no cached setting to go stale. Without a source
    // or a root object the result is the disabled default.
    PostEffectSetting read(const RecordSpec& spec, bool& reported) const
    {
        PostEffectSetting setting;
        const Object root = postEffects ? postEffects() : Object();
        if (root.isNull())
            return setting;
        try {
            const Object record = typedRecord(root, spec);
            setting.enabled = record.getBool("enable");
            setting.count = record.getIntValue(spec.countField);
        } catch (const DataException& error) {
            if (!reported)
                logDebugError(sceneRenderChannel())
                    << "post-effect record" << spec.member << "of" << QString::fromStdString(root.typeName())
                    << "is unreadable, taken as disabled:" << error.what();
            reported = true;
            // A fresh value, because enabled may already be set when the lookup of the count
            // throws.
            return PostEffectSetting();
        }
        // The count is hashed even for a disabled effect, so editing it then still causes a full
        // redraw.
        hashCombine64(setting.fingerprint, setting.enabled ? 1 : 0);
        hashCombine64(setting.fingerprint, intHash64(setting.count));
        return setting;
    }
    PostEffectSetting temporal() { return read(kTemporalRecord, temporalReported); }
    PostEffectSetting subsurface() { return read(kSubsurfaceRecord, subsurfaceReported); }

    // Leaves accumulatedFrames alone: drawing a frame does not change the scene, and the running
    // average has to go on.
    void makeClean()
    {
        fullRedraw = false;
        dirtyBox.setEmpty();
        dirtyUvRect = UvRect(Eigen::Vector2f::Constant(FLT_MAX), Eigen::Vector2f::Constant(-FLT_MAX));
    }

    // The projected change in the viewport's logical pixels, empty when it lies off screen; sets fullRedraw when a
    // corner reaches the far plane or lies behind the eye (clip w <= 0), where the projection means nothing.
    Region projectedDamage(const Camera& camera);
    void blend(const Camera& camera, const FrameDescription& frame, const OglTextureRef& source,
        const OglTextureRef& output, OglUtils::OglContextData& gl);
};

// Projects the corners of the changed shape and takes their bounding box. The UV rectangle, lying
// in the plane z = 0, goes first: while it is not empty, dirtyBox is not looked at.
Region SceneRender::Impl_::projectedDamage(const Camera& camera)
{
    const Eigen::Matrix4f m = camera.projection * camera.view;
    Eigen::AlignedBox2f projected;
    if (!isEmptyRect(dirtyUvRect)) {
        for (int corner = 0; corner < 4; ++corner) {
            const Eigen::Vector2f p = dirtyUvRect.corner(Eigen::AlignedBox2f::CornerType(corner));
            const Eigen::Vector4f c = m * Eigen::Vector4f(p.x(), p.y(), 0.f, 1.f);
            if (c.w() <= 0.f) {
                fullRedraw = true;
                return emptyRegion();
            }
            // Normalised device coordinates run from -1 to 1. Adding 1 gives 0 to 2, which half
            // the viewport size then scales to pixels.
            projected.extend(Eigen::Vector2f(c.x() / c.w() + 1.f, c.y() / c.w() + 1.f));
        }
    } else {
        for (int corner = 0; corner < 8; ++corner) {
            const Eigen::Vector4f c = m * dirtyBox.corner(Eigen::AlignedBox3f::CornerType(corner)).homogeneous();
            if (c.w() <= 0.f || c.z() / c.w() >= 1.f) {
                fullRedraw = true;
                return emptyRegion();
            }
            projected.extend(Eigen::Vector2f(c.x() / c.w() + 1.f, c.y() / c.w() + 1.f));
        }
    }
    // The clamp also makes both corners non-negative, so truncating the low one further down
    // rounds it down.
    projected = projected.intersection(Eigen::AlignedBox2f(Eigen::Vector2f::Zero(), Eigen::Vector2f::Constant(2.f)));
    if (projected.isEmpty())
        return emptyRegion();
    const Eigen::Vector2i origin = camera.viewport.min();
    const Eigen::Vector2f halfSize = (camera.viewport.max() - origin).cast<float>() * 0.5f;
    // Rounding goes outwards to keep partly covered pixels. In an 800 pixel wide viewport at 0 the
    // half size is 400, so x from 0.753 to 1.253 gives 301.2 to 501.2 and ends as 301 to 502.
    const Eigen::Vector2f low = projected.min().cwiseProduct(halfSize);
    const Eigen::Vector2f high = projected.max().cwiseProduct(halfSize);
    return Region(Eigen::Vector2i(int32_t(std::trunc(low.x())), int32_t(std::trunc(low.y()))) + origin,
        Eigen::Vector2i(int32_t(std::ceil(high.x())), int32_t(std::ceil(high.y()))) + origin);
}

SceneRender::SceneRender(PostEffectsSource postEffects)
    : impl_(std::make_unique<Impl_>(std::move(postEffects)))
{
}

SceneRender::~SceneRender() = default;

bool SceneRender::isEnabled() const
{
    return true;
}

int SceneRender::inputUsage() const
{
    return InPlace;
}

int SceneRender::outputUsage() const
{
    return Replace;
}

int SceneRender::depthUsage() const
{
    return UsesDepth;
}

GLenum SceneRender::outputFormat(GLenum requested) const
{
    // The average adds frames with weights down to 1/64; in 8 bits per channel such small steps
    // would be rounded away.
    if (impl_->temporal().enabled)
        return GL_RGBA16F;
    return requested == GLenum(GL_RGBA8) ? GLenum(GL_SRGB8_ALPHA8) : requested;
}

GLenum SceneRender::inputFormat(GLenum outputFormat) const
{
    return outputFormat;
}

Region SceneRender::damagedRegion(
    const Region&, const Camera& camera, const FrameDescription& frame, CompositorContext& context)
{
    Impl_& d = *impl_;
    if (!d.fullRedraw
        && (d.subsurface().fingerprint != d.subsurfaceFingerprint
            || d.temporal().fingerprint != d.temporalFingerprint)) {
        d.fullRedraw = true;
        d.accumulatedFrames = 0;
    }
    // This gathering serves only to find items flagged for redrawing, and is spared when
    // everything is redrawn anyway.
    if (!d.fullRedraw) {
        RenderQueues queues(K7Renderer::Shading, &context.queueCapacityHints());
        context.gatherRenderLists(queues, camera, frame);
        for (int bucket : { 2, 3 })
            for (const K7Renderer::DrawItem& item : queues.buckets[size_t(bucket)])
                d.fullRedraw = d.fullRedraw || item.gatherFlag;
    }
    // Has to come before the projection: an empty result from projectedDamage() means a change off
    // screen, which is answered with the whole viewport and not with an empty region.
    if (!d.fullRedraw && isEmptyRect(d.dirtyUvRect) && d.dirtyBox.isEmpty())
        return emptyRegion();
    Region damage = emptyRegion();
    if (!d.fullRedraw)
        damage = d.projectedDamage(camera);
    // fullRedraw is tested again because projectedDamage() may have raised it. It then stays set
    // until render().
    if (d.fullRedraw || damage.isEmpty())
        return camera.viewport;
    return damage;
}

Region SceneRender::inputRegion(const Region&, const Camera&) const
{
    return emptyRegion();
}

void SceneRender::render(const OglTextureRef&, const Camera& camera, const FrameDescription& frame,
    const OglTextureRef& output, CompositorContext& context)
{
    Impl_& d = *impl_;
    OglUtils::OglContextData& gl = *context.glContext();
    const PostEffectSetting temporal = d.temporal();
    const PostEffectSetting subsurface = d.subsurface();
    // The next damagedRegion() compares against these, so they must be the settings this frame is
    // drawn with.
    d.subsurfaceFingerprint = subsurface.fingerprint;
    d.temporalFingerprint = temporal.fingerprint;
    // Cleared before drawing, so a change recorded while the frame is being gathered or drawn is
    // kept for the next one.
    d.makeClean();

    // With accumulation on, the output holds the average of the earlier frames and must not be
    // drawn over; blend() merges the new frame into it at the end.
    const OglTextureRef target = temporal.enabled ? context.acquireTexture(std::string("tempTexture"), 1,
                                     immutableDesc(frame.width, frame.height, GL_R11F_G11F_B10F))
                                                  : output;
    RenderQueues queues(K7Renderer::Shading, &context.queueCapacityHints());
    context.gatherRenderLists(queues, camera, frame);
    const OglTextureRef depth = context.findTexture(CompositorContext::DepthKey);
    gl.framebufferBinder.attachTextures(target, 0, depth);
    // Only depth is cleared, to the far plane; the mask leaves the target's colour as it is.
    frame.clear(gl, kNoColor, 1.f, GL_DEPTH_BUFFER_BIT);
    K7Renderer::drawQueues(queues, 0, 2, camera, frame, FrameRenderParameters(), gl);

    FrameRenderParameters lit;
    lit.shadowTexture = int32_t(context.findTexture(CompositorContext::ShadowMaskKey).id);
    // Counts up over one accumulation, so shaders can tell its frames apart; it returns to 0 when
    // the accumulation restarts.
    lit.frameIndex = d.accumulatedFrames;
    // The viewer's switch overrides the document's setting. Either way bucket 2 is drawn here,
    // between buckets 0 and 1 before and 3 and 4 after.
    if (!d.subsurfaceScatteringDisabled && subsurface.enabled) {
        const OglTextureRef diffuse = context.acquireTexture(
            std::string("diffuse"), immutableDesc(output.desc.width, output.desc.height, GL_RGBA16F));
        // Scattering gathers light from neighbouring pixels, which may lie outside the frame's
        // scissor box. The diffuse light is therefore drawn without that restriction.
        FrameDescription whole = frame;
        whole.scissor = emptyRegion();
        {
            RenderQueues diffuseQueues(K7Renderer::Sss, &context.queueCapacityHints());
            context.gatherRenderLists(diffuseQueues, camera, whole);
            gl.framebufferBinder.attachTextures(diffuse, 0, depth);
            whole.clear(gl, kNoColor, 1.f, GL_COLOR_BUFFER_BIT);
            K7Renderer::drawQueues(diffuseQueues, 2, 3, camera, whole, lit, gl);
        }
        {
            RenderQueues compositeQueues(K7Renderer::SssComposite, &context.queueCapacityHints());
            context.gatherRenderLists(compositeQueues, camera, frame);
            gl.framebufferBinder.attachTextures(target, 0, depth);
            // A copy, so that the diffuse texture and the sample count reach only this pass and
            // not the later ones that use lit.
            FrameRenderParameters composite = lit;
            composite.subsurfaceDiffuseTexture = int32_t(diffuse.id);
            composite.subsurfaceDepthTexture = int32_t(depth.id);
            composite.subsurfaceSampleCount = subsurface.count;
            K7Renderer::drawQueues(compositeQueues, 2, 3, camera, frame, composite, gl);
        }
        {
            RenderQueues specularQueues(K7Renderer::SssSpecularEmissive, &context.queueCapacityHints());
            context.gatherRenderLists(specularQueues, camera, frame);
            // Specular and emissive light are added onto the scattered diffuse light already in
            // the target; without blending they would replace it.
            const K7Renderer::StateHook additive = [](OglUtils::OglStates& states, bool&) {
                states.set(OglUtils::OglStates::Blend, true);
                states.setBlend(GL_ONE, GL_ONE);
                states.blendEquationRgb = states.blendEquationAlpha = GL_FUNC_ADD;
            };
            K7Renderer::drawQueues(specularQueues, 2, 3, camera, frame, lit, gl, additive);
        }
    } else {
        K7Renderer::drawQueues(queues, 2, 3, camera, frame, lit, gl);
    }
    K7Renderer::drawQueues(queues, 3, 5, camera, frame, lit, gl);
    if (temporal.enabled)
        d.blend(camera, frame, target, output, gl);
}

void SceneRender::Impl_::blend(const Camera& camera, const FrameDescription& frame, const OglTextureRef& source,
    const OglTextureRef& output, OglUtils::OglContextData& gl)
{
    // Loaded on first need, so a viewport without accumulation never pays for the program.
    if (!blendProgram) {
        K7Renderer::initRendererResources(); // the shared GLSL library
        initPaintEditorResources();
        blendProgram = K7Renderer::loadRenderableProgram(QStringLiteral("blend"), gl);
        if (!blendProgram)
            return; // the loader logged why; the next frame tries again
    }
    gl.framebufferBinder.attachTextures(output, 0, OglUtils::OglTexture {});
    OglUtils::OglStates states;
    gl.framebuffer.setupStates(states);
    frame.applyViewport(camera, states);
    states.setBlend(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // The first frame after a restart replaces what the output held.
    states.set(OglUtils::OglStates::Blend, accumulatedFrames > 0);
    gl.setStates(states);
    {
        OglUtils::OglProgram::Binder binder(*blendProgram);
        // These weights give a plain mean: 1, 1/2, 1/3 and so on. Frames with the values 3, 6 and
        // 9 leave 3, then 4.5, then 6. From the 64th frame on the weight stays at 1/64, so older
        // frames slowly fade out.
        OglUtils::setFloat(binder.uniform("alpha"), 1.f / float(std::min(accumulatedFrames + 1, 64)));
        OglUtils::setInt(binder.uniform("sRGB"), output.desc.internalFormat == GLenum(GL_RGBA8) ? 1 : 0);
        OglUtils::OglMesh::Binder quad(*OGLHelpers::screenQuad(), blendProgram->attributeLocations());
        OglUtils::OglProgram::TextureBinding texture(binder, "sourceTexture", source.id);
        quad.drawElements(GL_TRIANGLES);
    }
    // Not reached when the program failed to load, so the next frame still counts as the first
    // one.
    ++accumulatedFrames;
}

void SceneRender::destroyResources(OglUtils::OglContextData&) { }

void SceneRender::invalidate()
{
    impl_->fullRedraw = true;
    impl_->accumulatedFrames = 0;
}

// Changes merge into one box, which also covers the space between them. The average restarts
// because the older frames show the scene before the change.
void SceneRender::addDirtyBox(const Eigen::AlignedBox3f& box)
{
    impl_->dirtyBox.extend(box);
    impl_->accumulatedFrames = 0;
}

void SceneRender::addDirtyUvRect(const UvRect& rect)
{
    impl_->dirtyUvRect.extend(rect);
    impl_->accumulatedFrames = 0;
}

// Looks at recorded changes only. A changed setting or a self-redrawing item shows up in
// damagedRegion(), not here.
bool SceneRender::isClean() const
{
    return !impl_->fullRedraw && isEmptyRect(impl_->dirtyUvRect) && impl_->dirtyBox.isEmpty();
}

// Takes effect at the next render(); it marks nothing as changed by itself.
void SceneRender::setSubsurfaceScatteringDisabled(bool disabled)
{
    impl_->subsurfaceScatteringDisabled = disabled;
}

void SceneRender::setAccumulationSuspended(bool suspended)
{
    impl_->accumulationSuspended = suspended;
}

bool SceneRender::isTemporalAntialiasingEnabled() const
{
    return impl_->temporal().enabled;
}

bool SceneRender::isAccumulating() const
{
    const PostEffectSetting temporal = impl_->temporal();
    // With a count of 16 this holds for 0 to 15 blended frames and ends at 16. A count of 0 or
    // less never accumulates.
    return temporal.enabled && impl_->accumulatedFrames < temporal.count;
}

// After a render() nothing is marked as changed, so damagedRegion() would report an empty region
// and the average would stall. invalidate() would not do here, as it also resets the frame count.
void SceneRender::continueAccumulation()
{
    if (!impl_->accumulationSuspended && isAccumulating())
        impl_->fullRedraw = true;
}

int32_t SceneRender::accumulatedFrames() const
{
    return impl_->accumulatedFrames;
}

} // namespace Qvx
