#pragma once

#include <cstdint>

namespace Qvx {
namespace ecs {

// An entity id: the low 20 bits are the slot index, the high 12 bits the version of the slot. A destroyed
// slot gets the next version, so ids kept from before its reuse no longer match.
using Entity = std::uint32_t;

constexpr Entity entityIndexMask = 0xFFFFFu;
constexpr Entity entityVersionMask = 0xFFFu;
constexpr unsigned entityVersionShift = 20;

// Index 0xFFFFF is never handed out: it ends the free list and makes up the null id.
constexpr Entity nullEntity = 0xFFFFFFFFu;
constexpr Entity maxEntityIndex = entityIndexMask - 1;

constexpr Entity entityIndex(Entity entity)
{
    return entity & entityIndexMask;
}
constexpr Entity entityVersion(Entity entity)
{
    return (entity >> entityVersionShift) & entityVersionMask;
}
constexpr Entity makeEntity(Entity index, Entity version)
{
    return (index & entityIndexMask) | ((version & entityVersionMask) << entityVersionShift);
}

} // namespace ecs
} // namespace Qvx
