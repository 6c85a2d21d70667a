/*
 * Asks for both probe types' indices from one library, for comparison with another's answers.
 */
#include "engines/ecs/src/TypeIndex.h"
#include "engines/ecs/tests/libs/TypeIndexLibs.h"

std::uint32_t libraryAIndexOfA()
{
    return Qvx::ecs::componentTypeIndex<TypeIndexProbeA>();
}
std::uint32_t libraryAIndexOfB()
{
    return Qvx::ecs::componentTypeIndex<TypeIndexProbeB>();
}
