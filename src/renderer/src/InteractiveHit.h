#pragma once

#include "renderer/src/CollisionSystem.h"
#include "renderer/src/EntityRef.h"

namespace Qvx {

// One hit the interactive viewport system offers an object: the camera it was found through, the hit
// entity (it carries a Handle<InteractiveObject>) and the pick result as picking returned it.
struct InteractiveHit
{
    ecs::EntityRef camera;
    ecs::Entity entity = ecs::nullEntity;
    CollisionSystem::QueryResult result;
};

} // namespace Qvx
