/*
 * Keeps the settings and the loaded panorama in one data block, handed to the renderable by
 * address, and ties both to two entities in the world's registry. Most setters write only to that
 * block or to the stored URL; visibility and mask bits go straight to the entity's Mask component.
 * Loading and the Environment tag are left to update, so a new URL or rotation reaches readers of
 * the tag only after that call.
 */
#include "renderer/src/SkyBox.h"

#include "renderer/src/EnvironmentLighting.h"
#include "renderer/src/Handle.h"
#include "renderer/src/Mask.h"
#include "renderer/src/ScopedEntity.h"
#include "renderer/src/SkyBoxData.h"
#include "renderer/src/SkyBoxRenderable.h"
#include "renderer/src/Transform.h"
#include "renderer/src/World.h"

namespace Qvx {

// Destroyed from the last member up: the tag's entity, the renderable's entity, then the renderable, the data
// (releasing the textures) and the URL.
struct SkyBox::Impl_
{
    explicit Impl_(ecs::World& world)
        : renderableEntity(world)
        , environmentEntity(world)
    {
    }

    ecs::Registry& registry() { return renderableEntity.world()->registry; }
    // Needs a Mask on the entity; the constructor puts one there before a setter can run.
    ecs::Mask& mask() { return registry().get<ecs::Mask>(renderableEntity.entity()); }

    QString url;
    SkyBoxData data;
    SkyBoxRenderable renderable;
    ecs::ScopedEntity renderableEntity;
    ecs::ScopedEntity environmentEntity;
};

SkyBox::SkyBox(ecs::World& world)
    : impl_(std::make_unique<Impl_>(world))
{
    impl_->renderable.setData(&impl_->data);
    ecs::Registry& registry = world.registry;
    const ecs::Entity entity = impl_->renderableEntity.entity();
    // The handle only borrows, so this entity has to go before the renderable does; the member
    // order of Impl_ ensures it.
    registry.emplace_or_replace<ecs::Handle<K7Renderer::Renderable>>(
        entity, ecs::Handle<K7Renderer::Renderable>::borrowed(&impl_->renderable));
    registry.emplace_or_replace<ecs::Mask>(entity, std::uint32_t(ecs::Scene3D));
    registry.emplace_or_replace<ecs::Transform<>>(entity);
    registry.assignTag<K7Renderer::Environment>(impl_->environmentEntity.entity());
}

SkyBox::~SkyBox() = default;

const QString& SkyBox::url() const
{
    return impl_->url;
}

void SkyBox::setUrl(const QString& url)
{
    // data.environment keeps its old URL and texture here; the mismatch between the two URLs is
    // what makes update load.
    impl_->url = url;
}

float SkyBox::opacity() const
{
    return impl_->data.opacity;
}

void SkyBox::setOpacity(float opacity)
{
    impl_->data.opacity = opacity;
}

float SkyBox::exposure() const
{
    return impl_->data.exposure;
}

void SkyBox::setExposure(float exposure)
{
    impl_->data.exposure = exposure;
}

float SkyBox::rotation() const
{
    return impl_->data.rotation;
}

void SkyBox::setRotation(float rotation)
{
    impl_->data.rotation = rotation;
}

float SkyBox::blur() const
{
    return impl_->data.blur;
}

void SkyBox::setBlur(float blur)
{
    impl_->data.blur = blur;
}

void SkyBox::setVisible(bool visible)
{
    impl_->mask().enabled = visible;
}

void SkyBox::setMask(std::uint32_t bits)
{
    impl_->mask().bits = bits;
}

const SkyBoxData* SkyBox::data() const
{
    return &impl_->data;
}

// Answers for the environment held now: after setUrl that is still the previous one until update
// runs.
bool SkyBox::isValid() const
{
    return impl_->data.environment.isValid();
}

void SkyBox::update(OglUtils::OglContextData& context)
{
    if (impl_->url != impl_->data.environment.url)
        updateEnvironmentMap(impl_->url, context, impl_->data.environment);
    // A later sky box of the same world took the tag: its values are not ours to write.
    ecs::Registry& registry = impl_->registry();
    if (registry.tagOwner<K7Renderer::Environment>() != impl_->environmentEntity.entity())
        return;
    // The owner test above has established that the tag exists, hence no null check.
    K7Renderer::Environment* environment = registry.tryTag<K7Renderer::Environment>();
    // The tag holds the address of a member of Impl_, so the data must outlive the tag's entity.
    environment->lightRays = &impl_->data.environment.lightRays;
    environment->rotation = impl_->data.rotation;
}

SkyBoxRenderable& SkyBox::renderable()
{
    return impl_->renderable;
}

ecs::Entity SkyBox::renderableEntity() const
{
    return impl_->renderableEntity.entity();
}

ecs::Entity SkyBox::environmentEntity() const
{
    return impl_->environmentEntity.entity();
}

} // namespace Qvx
