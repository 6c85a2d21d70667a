/*
 * Feeds the parameter tree and the camera to the effects engine and runs it on one image per call.
 * Each render attaches the target, makes or resizes the engine's context if needed, pushes all
 * parameters, registers any texture or framebuffer whose GL name has changed, and then applies the
 * effects. An optional second run produces the alpha channel. The remembered GL names describe
 * what the current context has registered, so they are cleared whenever that context is
 * initialised again or dropped.
 */
#include "posteffects/src/YebisPostEffects.h"

#include "data/src/DataContext.h"
#include "data/src/DataException.h"
#include "engines/posteffects/src/PostFxContext.h"
#include "log/src/LogManager.h"
#include "oglutils/src/OglContextData.h"
#include "oglutils/src/OglFramebuffer.h"
#include "oglutils/src/OglStates.h"
#include "oglutils/src/OglTexture.h"
#include "renderer/src/BlitCompositor.h"

#include <algorithm>
#include <map>
#include <string>

namespace Qvx {

namespace {

const LogChannel& postEffectsChannel()
{
    static const LogChannel channel = QStringLiteral("Post Effects");
    return channel;
}

constexpr float kPi = 3.1415927f;

// What a frame of the engine leaves for the rest of the chain.
void restoreStates(OglUtils::OglContextData& gl)
{
    glDisable(GL_DITHER);
    // glBindTexture acts on the active unit, so unit 0 is selected before its texture is unbound.
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    gl.resetStates();
}

// The outcome of a frame's context set-up, kept between frames so that only a change is logged.
enum Status
{
    Ready = 0,
    CreationFailed = 1,
    InitializationFailed = 2,
};

} // namespace

struct YebisPostEffects::Impl_
{
    std::unique_ptr<PostFx::Context> context;
    // GL names now registered with the engine; 0 means none, so the next render registers its own.
    GLuint framebuffer = 0;
    GLuint source = 0;
    GLuint depth = 0;
    int status = Ready;
    DataContext* data = nullptr;
    // Points at the owner's handle rather than holding a copy, so a camera set later is seen on
    // the next frame without any call here.
    const Object* camera = nullptr;
    // One default object per class, made once: a disabled effect is fed these values.
    mutable std::map<std::string, Object> defaults;

    // Returns the effect itself when it is switched on, otherwise the cached default object of the
    // same class. Callers therefore always get readable values, but must still test "enable" on
    // the result. The default is made in the same data context without being attached to the tree,
    // and is made again if its handle has become null.
    Object effectParameters(const Object& root, const char* member) const
    {
        const Object effect = root.getObject(member);
        if (effect.getBool("enable"))
            return effect;
        const std::string className = effect.typeName();
        auto found = defaults.find(className);
        if (found == defaults.end() || found->second.isNull())
            found = defaults.insert_or_assign(className, data->createObject(className)).first;
        return found->second;
    }
    void updateParameters();
    void resetNames() { framebuffer = source = depth = 0; }
};

// Pushes the whole tree on every call, so edits need no change tracking here. A DataException from
// any read is logged and ends the push: the setters after it are not called for this frame, and
// render still goes on to draw.
void YebisPostEffects::Impl_::updateParameters()
{
    PostFx::Context& fx = *context;
    try {
        const Object root = data->root();
        fx.setAntialiasEnable(false);

        const Object dof = effectParameters(root, "dofParameters");
        // Depth of field needs a valid camera as well as its switch, because focus distance and
        // aperture are read from the camera and not from the tree.
        const bool dofOn = dof.getBool("enable") && camera && camera->isValid();
        fx.setDepthOfFieldEnable(dofOn);
        if (dofOn) {
            const float focus = getFloatPrimitive(*camera, "focusDistance");
            const float aperture = getFloatPrimitive(*camera, "aperture");
            fx.setFocusPoint(-1, 0.5f, 0.5f);
            fx.setDepthOfFieldLens(focus, aperture, 1.f, 0.5f, 0.7853982f, 0.024f);
            fx.setDepthOfFieldEdgeQuality(4);
        }

        const Object tone = effectParameters(root, "toneMapParameters");
        // Anything below -1 becomes -1, the Auto curve: a stored -5 is passed as -1.
        fx.setTonemap(getFloatPrimitive(tone, "exposure"), std::max(tone.getIntValue("functionIndex"), -1),
            getFloatPrimitive(tone, "mappingFactor"), getFloatPrimitive(tone, "gamma"), 0.f);

        const Object colour = effectParameters(root, "colorCorrection");
        // Grayscale and negative are only ever switched on below, so without this reset they would
        // have nothing to undo them once the user turns them off.
        fx.resetColorMatrix(1);
        fx.setSaturation(1, getFloatPrimitive(colour, "saturation"));
        fx.setContrast(1, getFloatPrimitive(colour, "contrast"));
        fx.setBrightness(1, getFloatPrimitive(colour, "brightness"));
        fx.setBias(1, getFloatPrimitive(colour, "bias"), 1.f);
        if (colour.getBool("grayscale"))
            fx.setGrayscale(1);
        if (colour.getBool("negative"))
            fx.setNegative(1);
        fx.setSepiaTone(1, getFloatPrimitive(colour, "sepiaToneRatio"));
        fx.setColorTemperature(
            1, getFloatPrimitive(colour, "temperatureInKelvins"), getFloatPrimitive(colour, "temperatureLuminance"));
        fx.setWhiteBalance(
            1, getFloatPrimitive(colour, "whiteBalanceInKelvins"), getFloatPrimitive(colour, "whiteBalanceLuminance"));

        const Object glare = effectParameters(root, "glareParameters");
        // Glare is turned off by passing a luminance of 0. The floors keep threshold and remap
        // factor above zero: 0 is passed as 0.0001.
        fx.setGlareParameters(glare.getBool("enable") ? getFloatPrimitive(glare, "luminance") : 0.f,
            std::max(getFloatPrimitive(glare, "threshold"), 0.0001f), 1.f,
            std::max(getFloatPrimitive(glare, "remapFactor"), 0.0001f));
        fx.setGlareShape(glare.getIntValue("shape"));

        const Object lens = effectParameters(root, "lensDistortion");
        fx.setLensDistortionEnable(lens.getBool("enable"));
        // The field of view is stored in degrees and passed in radians: 90 becomes about 1.5708.
        fx.setLensDistortion(getFloatPrimitive(lens, "power"), getFloatPrimitive(lens, "fovInDeg") * kPi / 180.f);
        fx.setLensDistortionEdge(getFloatPrimitive(lens, "edgeRoundness"), getFloatPrimitive(lens, "edgeSmoothness"));
        fx.setLensDistortionOption(1);

        const Object vignette = effectParameters(root, "vignette");
        // There is no separate switch call for the vignette, so off is expressed as zero strength
        // and zero dependence.
        if (vignette.getBool("enable"))
            fx.setVignette(getFloatPrimitive(vignette, "strength"), getFloatPrimitive(vignette, "fovDependence"));
        else
            fx.setVignette(0.f, 0.f);
    } catch (const DataException& error) {
        logDebugError(postEffectsChannel()) << __FILE__ << __LINE__ << error.what();
    }
}

// Both pointers are kept, so the data context and the camera handle must outlive the bridge.
YebisPostEffects::YebisPostEffects(DataContext* data, const Object* camera)
    : impl_(std::make_unique<Impl_>())
{
    impl_->data = data;
    impl_->camera = camera;
}

// Defined here because unique_ptr needs the complete Impl_ to delete it.
YebisPostEffects::~YebisPostEffects() = default;

bool YebisPostEffects::hasContext() const
{
    return bool(impl_->context);
}

void YebisPostEffects::releaseContext()
{
    if (impl_->context)
        impl_->context->release();
    impl_->context.reset();
    // Without this, a later context would find unchanged GL names and skip registering them.
    impl_->resetNames();
}

bool YebisPostEffects::isDepthOfFieldEnabled() const
{
    try {
        // For a switched-off effect the answer is the "enable" value of the class's default
        // object.
        return impl_->effectParameters(impl_->data->root(), "dofParameters").getBool("enable");
    } catch (const DataException& error) {
        logDebugError(postEffectsChannel()) << __FILE__ << __LINE__ << error.what();
        return false;
    }
}

bool YebisPostEffects::render(const OglUtils::OglTexture& target, const OglUtils::OglTexture& depth,
    const OglUtils::OglTexture& source, float nearPlane, float farPlane, float fovY, OglUtils::OglContextData& gl,
    bool alphaOutput)
{
    Impl_& d = *impl_;
    // The target is attached before the framebuffer's name is read, since the engine draws into
    // that framebuffer.
    gl.framebufferBinder.attachTextures(target, 0, OglUtils::OglTexture());
    const int width = int(target.desc.width);
    const int height = int(target.desc.height);
    const GLuint framebuffer = gl.framebuffer.id();

    int status = Ready;
    // A size change, say from 1920x1080 to 1280x720, initialises the existing context again; a new
    // one is instantiated only when there is none.
    if (!d.context || d.context->width() != width || d.context->height() != height) {
        if (!d.context)
            d.context = PostFx::Context::instantiate();
        if (!d.context)
            status = CreationFailed;
        // Clearing the names makes the checks below register source, depth and output again after
        // the initialisation.
        d.resetNames();
        if (d.context) {
            if (d.context->initialize(
                    width, height, framebuffer, 4, 6, PostFx::kInterfaceVersion, PostFx::Configuration())
                != 0) {
                // A non-zero result is a failure. Dropping the context makes the next frame start
                // again from instantiate().
                d.context->release();
                d.context.reset();
                d.resetNames();
                status = InitializationFailed;
            } else {
                d.context->resetColorMatrix(1);
            }
        }
    }
    // Logging only on a change keeps a lasting failure from repeating its warning every frame. The
    // status starts as Ready, so a first success logs nothing and the Ok message appears only
    // after a failure.
    if (status != d.status) {
        d.status = status;
        if (status == Ready)
            logInfo(postEffectsChannel(), QStringLiteral("Yebis initialization Ok."));
        else if (status == CreationFailed)
            logWarning(postEffectsChannel(), QStringLiteral("Yebis context creation failed."));
        else
            logWarning(postEffectsChannel(), QStringLiteral("Yebis context init failed."));
    }
    if (status != Ready) {
        gl.resetStates();
        return false;
    }

    PostFx::Context& fx = *d.context;
    d.updateParameters();
    fx.setScenePerspective(nearPlane, farPlane, fovY);
    // A fixed step of 1/60 s, whatever time has really passed between frames.
    fx.setDeltaTime(1.f / 60.f);
    fx.setSceneLuminanceScale(1.f);
    // The new texture is registered before the old one is dropped; a remembered name of 0 means
    // there is nothing to drop.
    if (source.id != d.source) {
        fx.registerSceneSource(source.id, int(source.desc.width), int(source.desc.height), source.desc.internalFormat);
        if (d.source)
            fx.unregisterDeviceTexture(d.source);
        d.source = source.id;
    }
    if (depth.id != d.depth) {
        fx.setDepthFactorSource(
            0, depth.id, int(depth.desc.width), int(depth.desc.height), depth.desc.internalFormat, 0, 1.f, 0.f);
        // d.source already holds this frame's source here. If the old depth texture 7 has become
        // the new source, unregistering 7 would remove the source just registered, so it is kept.
        if (d.depth && d.depth != d.source)
            fx.unregisterDeviceTexture(d.depth);
        d.depth = depth.id;
    }
    if (framebuffer != d.framebuffer) {
        fx.registerOutputSurface(framebuffer, width, height, target.desc.internalFormat, 1, 0);
        if (d.framebuffer)
            fx.unregisterDeviceSurface(d.framebuffer);
        d.framebuffer = framebuffer;
    }
    // Puts back the normal mode, since an alpha pass on the previous frame leaves mode 2 set.
    fx.setAlphaOutputParameters(0, 1.f);
    fx.applyEffects(0);
    restoreStates(gl);
    if (alphaOutput) {
        // The engine's alpha output goes into a texture of its own, then into the target's alpha channel only.
        fx.setAlphaOutputParameters(2, 1.f);
        OglUtils::OglTexture alpha { OglUtils::createTexture(GL_TEXTURE_2D),
            { target.desc.width, target.desc.height, OglUtils::OglTextureDesc::Immutable, GL_RGBA8 } };
        alpha.setTextureData();
        // Only the attachment changes: the engine still writes to the framebuffer it has
        // registered, and the result now lands in the temporary texture.
        gl.framebufferBinder.attachTextures(alpha, 0, OglUtils::OglTexture());
        fx.applyEffects(0);
        restoreStates(gl);
        gl.framebufferBinder.attachTextures(target, 0, OglUtils::OglTexture());
        OglUtils::OglStates states;
        gl.framebuffer.setupStates(states);
        // Set after setupStates so that it cannot be overwritten. 8 is the fourth bit (1 << 3),
        // alpha in RGBA order, so the copy leaves the colours of the first pass as they are.
        states.colorMask = 8;
        gl.setStates(states);
        K7Renderer::drawCopy(gl, alpha.id, nullptr, nullptr);
        gl.resetStates();
        // The texture lives for this one call and is deleted after the copy, its last use.
        glDeleteTextures(1, &alpha.id);
    }
    return true;
}

} // namespace Qvx
