#include "renderer/src/EntityRef.h"

#include "renderer/src/World.h"

namespace Qvx {
namespace ecs {

bool EntityRef::valid() const
{
    return world && world->registry.valid(entity);
}

} // namespace ecs
} // namespace Qvx
