#pragma once

#include "renderer/src/EntityRef.h"

namespace Qvx {
namespace ecs {

// Owner of one entity of a world: made with the entity, destroys it on reset() or destruction. Movable, not
// copyable. The world must outlive the owner (or the owner be reset first).
class ScopedEntity
{
public:
    explicit ScopedEntity(World& world);
    ~ScopedEntity();
    ScopedEntity(ScopedEntity&& other) noexcept;
    ScopedEntity& operator=(ScopedEntity&& other) noexcept;
    ScopedEntity(const ScopedEntity&) = delete;
    ScopedEntity& operator=(const ScopedEntity&) = delete;

    // Destroys the entity and forgets the world; does nothing when no world is held.
    void reset();

    World* world() const { return ref_.world; }
    Entity entity() const { return ref_.entity; }
    const EntityRef& ref() const { return ref_; }
    operator EntityRef() const { return ref_; }

private:
    EntityRef ref_;
};

} // namespace ecs
} // namespace Qvx
