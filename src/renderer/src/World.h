#pragma once

// The viewport's entity world: every object the viewport shows, picks or drags is an entity of its registry;
// viewers and gizmos talk through its dispatcher. Used on the GUI thread only; nothing is locked.

#include "engines/ecs/src/Dispatcher.h"
#include "engines/ecs/src/Registry.h"

namespace Qvx {
namespace ecs {

struct World
{
    World() = default;
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // Declared before the dispatcher, so the dispatcher is destroyed first.
    Registry registry;
    Dispatcher dispatcher;
};

} // namespace ecs
} // namespace Qvx
