/*
 * Holds the post-effect parameter tree, the camera handle and the global switch, and turns their
 * changes into redraw requests. A new tree is cloned into the manager's own data context and
 * watched, so an edit anywhere the watcher reports reaches the viewers as redrawRequested.
 * Switching the effects on also starts a timed logo fade, whose current value decides whether and
 * how strongly drawLogo paints. Rendering is passed on to the bridge, which reads the same tree
 * and camera handle through pointers on every frame.
 */
#include "posteffects/src/PostEffectsManager_.h"

#include "colorprofile/src/DataColorProfileParameters.h"
#include "data/src/DataContext.h"
#include "data/src/DataTypeRegistry.h"
#include "datautils/src/ObjectWatcher.h"
#include "posteffects/src/DataPostEffectsParameters.h"
#include "posteffects/src/PostEffectsLogo.h"
#include "posteffects/src/YebisPostEffects.h"

#include <QVariantAnimation>

namespace Qvx {

namespace {

PostEffectsManager_* g_instance = nullptr;

// The effect members of the root and their classes, in the order the default tree is made.
const struct
{
    const char* member;
    const char* className;
} kEffects[] = {
    { "dofParameters", "DataDOFParameters" },
    { "toneMapParameters", "DataToneMappingParameters" },
    { "colorCorrection", "DataColorCorrectionParameters" },
    { "glareParameters", "DataGlareParameters" },
    { "temporalAntialiasParameters", "DataTemporalAntialiasParameters" },
    { "vignette", "DataVignetteParameters" },
    { "lensDistortion", "DataLensDistortionParameters" },
    { "subsurfaceScatteringParameters", "DataSubsurfaceScatteringParameters" },
};

// Has to run before the first createObject, which looks classes up by name.
void registerClasses()
{
    // The colour profile's class lives in the same data context as the post effects.
    DataTypeRegistry::registerClass<DataTemporalAntialiasParameters>();
    registerColorProfileClasses();
    registerPostEffectClasses();
}

} // namespace

// Members are destroyed in reverse order, so the bridge goes before the data context and the
// camera handle it points to. Keep it declared after both.
struct PostEffectsManager_::Impl_
{
    bool enabled = false;
    DataContext data;
    Object camera;
    std::unique_ptr<ObjectWatcher> watcher;
    QVariantAnimation fade;
    PostEffectsLogo logo;
    YebisPostEffects bridge { &data, &camera };
};

PostEffectsManager_::PostEffectsManager_()
    : impl_(std::make_unique<Impl_>())
{
    QVariantAnimation& fade = impl_->fade;
    // Over 6000 ms the opacity rises from 0 to 1 in the first 300 ms (0.05), holds until 5400 ms
    // (0.9) and falls back to 0 in the last 600 ms.
    fade.setDuration(6000);
    fade.setStartValue(0.f);
    fade.setKeyValueAt(0.05, 1.f);
    fade.setKeyValueAt(0.9, 1.f);
    fade.setEndValue(0.f);
    registerClasses();
    // A null handle selects the default tree, so parameters() has a root from construction on.
    setParameters(Object());
    connect(&fade, &QVariantAnimation::valueChanged, this, &PostEffectsManager_::redrawRequested);
}

PostEffectsManager_::~PostEffectsManager_()
{
    // The two sources of redrawRequested are silenced first, before the rest is torn down.
    impl_->fade.stop();
    impl_->watcher.reset();
    impl_->camera = Object();
}

PostEffectsManager_* PostEffectsManager_::instance()
{
    return g_instance;
}

void PostEffectsManager_::setInstance(PostEffectsManager_* manager)
{
    g_instance = manager;
}

Object PostEffectsManager_::parameters() const
{
    return impl_->data.root();
}

Object PostEffectsManager_::createDefaultParameters()
{
    Object root = impl_->data.createObject("DataPostEffectsParameters");
    for (const auto& effect : kEffects)
        root.setObject(effect.member, impl_->data.createObject(effect.className));
    return root;
}

void PostEffectsManager_::setParameters(const Object& root)
{
    // The clone belongs to this manager's context, so later edits to the caller's tree do not
    // reach it.
    const Object copy = root.isValid() ? root.clone(&impl_->data) : createDefaultParameters();
    // Replacing the watcher destroys the previous one and its connection with it, so edits to the
    // old tree no longer ask for a redraw.
    impl_->watcher = std::make_unique<ObjectWatcher>(copy, true);
    connect(impl_->watcher.get(), &ObjectWatcher::dataChanged, this, &PostEffectsManager_::redrawRequested);
    impl_->data.setRoot(copy);
}

bool PostEffectsManager_::isEnabled() const
{
    return impl_->enabled;
}

void PostEffectsManager_::setEnabled(bool enabled)
{
    if (enabled == impl_->enabled)
        return;
    impl_->enabled = enabled;
    // A fade still running is left to finish: switching off and on again within its 6 s does not
    // restart it.
    if (enabled && impl_->fade.state() != QAbstractAnimation::Running)
        impl_->fade.start();
    emit redrawRequested();
}

bool PostEffectsManager_::isDepthOfFieldEnabled() const
{
    return impl_->bridge.isDepthOfFieldEnabled();
}

bool PostEffectsManager_::isYebisDOFEnabled() const
{
    return impl_->enabled && isDepthOfFieldEnabled();
}

Object PostEffectsManager_::camera() const
{
    return impl_->camera;
}

void PostEffectsManager_::setCamera(const Object& camera)
{
    if (camera == impl_->camera)
        return;
    impl_->camera = camera;
    emit cameraDataChanged();
}

float PostEffectsManager_::logoOpacity() const
{
    // Only a running fade shows the logo; a stopped or paused one counts as 0.
    if (impl_->fade.state() != QAbstractAnimation::Running)
        return 0.f;
    return impl_->fade.currentValue().toFloat();
}

QVariantAnimation& PostEffectsManager_::logoFade()
{
    return impl_->fade;
}

void PostEffectsManager_::drawLogo(OglUtils::OglContextData& gl)
{
    const float opacity = logoOpacity();
    // Returning here also puts off making the logo's texture until a fade first needs it.
    if (opacity <= 0.f)
        return;
    impl_->logo.draw(gl, opacity);
}

void PostEffectsManager_::releaseGl()
{
    impl_->logo.release();
    impl_->bridge.releaseContext();
}

bool PostEffectsManager_::render(const OglUtils::OglTexture& target, const OglUtils::OglTexture& depth,
    const OglUtils::OglTexture& source, float nearPlane, float farPlane, float fovY, OglUtils::OglContextData& gl,
    bool alphaOutput)
{
    return impl_->bridge.render(target, depth, source, nearPlane, farPlane, fovY, gl, alphaOutput);
}

} // namespace Qvx
