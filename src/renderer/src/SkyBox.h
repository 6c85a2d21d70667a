#pragma once

// The environment of a viewport scene: the settings of the viewer ("cubemapUrl", "cubemapOpacity", "exposure",
// "cubemapBlur", "cubemapRotation"), the panorama loaded for the URL, the renderable that draws it behind the
// scene, and the registry's Environment tag through which the shadow pass finds the light rays. One per scene,
// which owns it; the world must outlive it.
//
// Threads: the owner calls everything on the thread that renders the viewport; nothing is locked. update and the
// passes run with the viewport's GL context current.

#include "engines/ecs/src/Entity.h"

#include <QString>
#include <boost/core/noncopyable.hpp>
#include <cstdint>
#include <memory>

namespace Qvx {

namespace ecs {
struct World;
}
namespace OglUtils {
class OglContextData;
}

class SkyBoxRenderable;
struct SkyBoxData;

class SkyBox : private boost::noncopyable
{
public:
    // Makes the renderable's entity (a borrowed handle, a visible Mask of bits 4, a default Transform) and the
    // entity holding the Environment tag, which moves here from any earlier sky box of the world.
    explicit SkyBox(ecs::World& world);
    ~SkyBox();

    // The setters only store: a new URL is loaded at the next update, the rest reach the next frame.
    const QString& url() const;
    void setUrl(const QString& url);
    float opacity() const;
    void setOpacity(float opacity);
    float exposure() const;
    void setExposure(float exposure);
    // In turns; reaches the Environment tag at the next update.
    float rotation() const;
    void setRotation(float rotation);
    // Percent.
    float blur() const;
    void setBlur(float blur);
    // The visible flag and the bits of the renderable's Mask (the scene sets 4, or 0 in the 2D-only display).
    void setVisible(bool visible);
    void setMask(std::uint32_t bits);

    // What the scene hands each mesh material.
    const SkyBoxData* data() const;
    // Whether an environment texture is loaded.
    bool isValid() const;

    // Before each frame, the context current: loads the URL when it differs from the one last loaded (a URL
    // that failed is not tried again until another is set), then refreshes the Environment tag if this sky box
    // still holds it.
    void update(OglUtils::OglContextData& context);

    SkyBoxRenderable& renderable();
    ecs::Entity renderableEntity() const;
    ecs::Entity environmentEntity() const;

private:
    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace Qvx
