#include "engines/ecs/src/TypeIndex.h"
#include "engines/ecs/tests/libs/TypeIndexLibs.h"

// Asks in the opposite order to library A.
std::uint32_t libraryBIndexOfB()
{
    return Qvx::ecs::componentTypeIndex<TypeIndexProbeB>();
}
std::uint32_t libraryBIndexOfA()
{
    return Qvx::ecs::componentTypeIndex<TypeIndexProbeA>();
}
