#pragma once

#include "engines/ecs/src/Entity.h"

namespace Qvx {
namespace ecs {

struct World;

// A non-owning reference to an entity of a world. It goes stale when the entity is destroyed; compare it only
// with entities you own.
struct EntityRef
{
    World* world = nullptr;
    Entity entity = nullEntity;

    // True when the world is set and the entity is alive in it.
    bool valid() const;

    friend bool operator==(const EntityRef& a, const EntityRef& b)
    {
        return a.world == b.world && a.entity == b.entity;
    }
    friend bool operator!=(const EntityRef& a, const EntityRef& b) { return !(a == b); }
};

} // namespace ecs
} // namespace Qvx
