/*
 * Recycles entity ids through a last-in, first-out free list stored in the slots themselves.
 * Destroying an entity first clears its components and tags, then puts its slot at the head, where
 * the next creation finds it.
 */
#include "engines/ecs/src/Registry.h"

namespace Qvx {
namespace ecs {

Entity Registry::create()
{
    if (available_ > 0) {
        const Entity index = freeHead_;
        freeHead_ = entityIndex(slots_[index]);
        // If index 5 at version 0 was destroyed, its slot stores version 1, so this gives
        // 0x100005.
        const Entity entity = makeEntity(index, entityVersion(slots_[index]));
        slots_[index] = entity;
        --available_;
        return entity;
    }
    if (slots_.size() > maxEntityIndex)
        throw std::length_error("ecs::Registry::create: every entity index is in use");
    const Entity entity = makeEntity(static_cast<Entity>(slots_.size()), 0);
    slots_.push_back(entity);
    return entity;
}

void Registry::destroy(Entity entity)
{
    // This also stops a second destroy of the same id, which would link the slot into the list
    // twice.
    if (!valid(entity))
        return;
    for (const std::unique_ptr<PoolBase>& pool : pools_) {
        if (pool)
            pool->remove(entity);
    }
    for (Tag& tag : tags_) {
        if (tag.owner == entity)
            tag = Tag();
    }
    const Entity index = entityIndex(entity);
    // The free slot keeps the next free index (never its own) and the version it will be reused with.
    slots_[index] = makeEntity(freeHead_, entityVersion(entity) + 1);
    freeHead_ = index;
    ++available_;
}

std::vector<std::uint32_t> Registry::tagsOwnedBy(Entity entity) const
{
    std::vector<std::uint32_t> result;
    for (std::size_t index = 0; index < tags_.size(); ++index) {
        if (tags_[index].owner != nullEntity && tags_[index].owner == entity)
            result.push_back(static_cast<std::uint32_t>(index));
    }
    return result;
}

} // namespace ecs
} // namespace Qvx
