#pragma once

// The application's owner of the post-effect parameters. One instance, made and deleted by the post-effects
// plug-in, reached through instance(). Lives on the GUI thread: every operation is called there, its signals are
// emitted there, and drawLogo runs with the viewer's GL context current.

#include "data/src/Object.h"

#include <QObject>
#include <QVariantAnimation>
#include <memory>

namespace Qvx {

namespace OglUtils {
class OglContextData;
struct OglTexture;
} // namespace OglUtils

class PostEffectsManager_ : public QObject
{
    Q_OBJECT
public:
    PostEffectsManager_();
    ~PostEffectsManager_() override;

    // The single instance, null outside the plug-in's life.
    static PostEffectsManager_* instance();
    static void setInstance(PostEffectsManager_* manager);

    // The root `DataPostEffectsParameters` of the manager's own data context.
    Object parameters() const;
    Object rootObject() const { return parameters(); }
    // A deep copy of `root` (new uids, its context untouched), or the default tree for a null handle.
    void setParameters(const Object& root);
    Object createDefaultParameters();

    bool isEnabled() const;
    void setEnabled(bool enabled);
    void setPostEffectsEnabled(bool enabled) { setEnabled(enabled); }

    // The global switch and the depth-of-field object's own.
    bool isYebisDOFEnabled() const;
    bool isDofEnabled() const { return isYebisDOFEnabled(); }
    bool isDepthOfFieldActive() const { return isYebisDOFEnabled(); }
    // The depth-of-field object's switch alone; false after a logged data error.
    bool isDepthOfFieldEnabled() const;

    // The camera whose focus distance and aperture drive depth of field, or a null handle.
    Object camera() const;
    void setCamera(const Object& camera);

    // The logo's opacity now: 0 before the first fade and after each one ends.
    float logoOpacity() const;
    // The fade that each switch-on starts (6 s); tests move its clock.
    QVariantAnimation& logoFade();
    // Draws the logo at its pixel size, centred at the bottom of the bound framebuffer.
    void drawLogo(OglUtils::OglContextData& gl);
    // Deletes the logo's texture and the engine's context, with the viewers' context current.
    void releaseGl();

    // The effects of `source` into `target` (see YebisPostEffects::render); false while the engine is not ready.
    bool render(const OglUtils::OglTexture& target, const OglUtils::OglTexture& depth,
        const OglUtils::OglTexture& source, float nearPlane, float farPlane, float fovY, OglUtils::OglContextData& gl,
        bool alphaOutput);

signals:
    void redrawRequested();
    void cameraDataChanged();

private:
    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace Qvx
