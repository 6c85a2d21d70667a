/*
 * Ties an entity's life to a C++ object: construction creates it in the world's registry, and
 * moves pass on the duty to destroy it.
 */
#include "renderer/src/ScopedEntity.h"

#include "renderer/src/World.h"

#include <utility>

namespace Qvx {
namespace ecs {

ScopedEntity::ScopedEntity(World& world)
    : ref_ { &world, world.registry.create() }
{
}

ScopedEntity::~ScopedEntity()
{
    reset();
}

ScopedEntity::ScopedEntity(ScopedEntity&& other) noexcept
    : ref_(std::exchange(other.ref_, EntityRef()))
{
}

ScopedEntity& ScopedEntity::operator=(ScopedEntity&& other) noexcept
{
    if (this != &other) {
        // The entity held so far must go before its reference is overwritten.
        reset();
        ref_ = std::exchange(other.ref_, EntityRef());
    }
    return *this;
}

void ScopedEntity::reset()
{
    if (!ref_.world)
        return;
    ref_.world->registry.destroy(ref_.entity);
    // Makes a second reset, such as the destructor's, do nothing.
    ref_ = EntityRef();
}

} // namespace ecs
} // namespace Qvx
