#pragma once

// The entity registry of the viewport world.
//
// Entities are uint32 ids (20-bit index, 12-bit version, see Entity.h). Components live in one pool per type,
// indexed by the type's process-wide index (TypeIndex.h). Tags are single values per type and registry, each
// with the entity that owns it. A registry is used on one thread (the viewport world lives on the GUI
// thread) and locks nothing; only the type indices it asks for are safe to create from any thread.
//
// A reference or pointer to a component stays valid until the next addition to or removal from its pool.

#include "engines/ecs/src/Entity.h"
#include "engines/ecs/src/Pool.h"
#include "engines/ecs/src/TypeIndex.h"

#include <algorithm>
#include <any>
#include <cstddef>
#include <memory>
#include <stdexcept>
#include <tuple>
#include <utility>
#include <vector>

namespace Qvx {
namespace ecs {

template <typename... Ts> class View;

class Registry
{
public:
    Registry() = default;
    Registry(const Registry&) = delete;
    Registry& operator=(const Registry&) = delete;

    // A new entity: the most recently freed slot with its stored version, else a new index with version 0.
    // Throws std::length_error when every index is in use.
    Entity create();

    // Removes the entity from every pool, drops the tags it owns and frees its slot with the next version
    // (wrapping after 4096 reuses). A stale or unknown id is ignored.
    void destroy(Entity entity);

    // True when `entity` names a live entity with its current version.
    bool valid(Entity entity) const
    {
        const Entity index = entityIndex(entity);
        return index < slots_.size() && slots_[index] == entity;
    }

    // The version the slot of `index` has now (for a free slot, the version it will be reused with).
    Entity currentVersion(Entity index) const { return index < slots_.size() ? entityVersion(slots_[index]) : 0; }
    std::size_t alive() const { return slots_.size() - available_; }
    std::size_t capacity() const { return slots_.size(); }

    // Adds a component (a value-initialised one without arguments). The entity must be valid and lack T.
    template <typename T, typename... Args> T& emplace(Entity entity, Args&&... args)
    {
        checkValid(entity);
        Pool<T>& pool = assure<T>();
        if (pool.has(entity))
            throw std::logic_error("ecs::Registry::emplace: the entity already has the component");
        return pool.add(entity, std::forward<Args>(args)...);
    }

    // Adds the component, or overwrites the one the entity has, in place.
    template <typename T, typename... Args> T& emplace_or_replace(Entity entity, Args&&... args)
    {
        checkValid(entity);
        Pool<T>& pool = assure<T>();
        if (T* existing = pool.tryGet(entity)) {
            if constexpr (std::is_aggregate_v<T>)
                *existing = T { std::forward<Args>(args)... };
            else
                *existing = T(std::forward<Args>(args)...);
            return *existing;
        }
        return pool.add(entity, std::forward<Args>(args)...);
    }

    // The component of an entity that has it.
    template <typename T> T& get(Entity entity)
    {
        T* component = try_get<T>(entity);
        if (!component)
            throw std::out_of_range("ecs::Registry::get: the entity has no such component");
        return *component;
    }
    template <typename T> const T& get(Entity entity) const
    {
        const T* component = try_get<T>(entity);
        if (!component)
            throw std::out_of_range("ecs::Registry::get: the entity has no such component");
        return *component;
    }

    template <typename T> T* try_get(Entity entity)
    {
        Pool<T>* pool = poolOf<T>();
        return pool ? pool->tryGet(entity) : nullptr;
    }
    template <typename T> const T* try_get(Entity entity) const
    {
        const Pool<T>* pool = poolOf<T>();
        return pool ? pool->tryGet(entity) : nullptr;
    }

    template <typename T> bool has(Entity entity) const
    {
        const Pool<T>* pool = poolOf<T>();
        return pool && pool->has(entity);
    }

    // Removes the component; returns false when the entity had none.
    template <typename T> bool remove(Entity entity)
    {
        Pool<T>* pool = poolOf<T>();
        return pool && pool->remove(entity);
    }

    // The entities having every one of Ts, walked over the smallest of their pools from its last member to
    // its first. Removing the entity being visited is safe; other changes to the pools end the walk's validity.
    template <typename... Ts> View<Ts...> view();

    template <typename T> Pool<T>& assure()
    {
        const std::uint32_t index = componentTypeIndex<T>();
        if (index >= pools_.size())
            pools_.resize(index + 1);
        if (!pools_[index])
            pools_[index] = std::make_unique<Pool<T>>();
        return static_cast<Pool<T>&>(*pools_[index]);
    }

    // Pools by component type index, for inspection; null where no pool was made.
    std::size_t poolCount() const { return pools_.size(); }
    const PoolBase* pool(std::size_t typeIndex) const
    {
        return typeIndex < pools_.size() ? pools_[typeIndex].get() : nullptr;
    }

    // Tags: one value of a type per registry, owned by an entity.
    template <typename T, typename... Args> T& assignTag(Entity owner, Args&&... args)
    {
        checkValid(owner);
        const std::uint32_t index = tagTypeIndex<T>();
        if (index >= tags_.size())
            tags_.resize(index + 1);
        if constexpr (std::is_aggregate_v<T>)
            tags_[index].value = std::make_any<T>(T { std::forward<Args>(args)... });
        else
            tags_[index].value = std::make_any<T>(std::forward<Args>(args)...);
        tags_[index].owner = owner;
        return *std::any_cast<T>(&tags_[index].value);
    }
    template <typename T> bool hasTag() const { return tagSlot(tagTypeIndex<T>()) != nullptr; }
    template <typename T> T* tryTag()
    {
        Tag* slot = const_cast<Tag*>(tagSlot(tagTypeIndex<T>()));
        return slot ? std::any_cast<T>(&slot->value) : nullptr;
    }
    template <typename T> Entity tagOwner() const
    {
        const Tag* slot = tagSlot(tagTypeIndex<T>());
        return slot ? slot->owner : nullEntity;
    }
    template <typename T> bool removeTag()
    {
        const std::uint32_t index = tagTypeIndex<T>();
        if (!tagSlot(index))
            return false;
        tags_[index] = Tag();
        return true;
    }
    // The tag type indices owned by `entity`, ascending.
    std::vector<std::uint32_t> tagsOwnedBy(Entity entity) const;

private:
    struct Tag
    {
        std::any value;
        Entity owner = nullEntity;
    };

    template <typename T> Pool<T>* poolOf() const
    {
        const std::uint32_t index = componentTypeIndex<T>();
        return index < pools_.size() ? static_cast<Pool<T>*>(pools_[index].get()) : nullptr;
    }

    const Tag* tagSlot(std::uint32_t index) const
    {
        return index < tags_.size() && tags_[index].owner != nullEntity ? &tags_[index] : nullptr;
    }

    void checkValid(Entity entity) const
    {
        if (!valid(entity))
            throw std::invalid_argument("ecs::Registry: stale or unknown entity");
    }

    // A live slot holds its entity; a free slot holds the index of the next free slot and its next version.
    std::vector<Entity> slots_;
    std::size_t available_ = 0;
    Entity freeHead_ = entityIndexMask;
    std::vector<std::unique_ptr<PoolBase>> pools_;
    std::vector<Tag> tags_;
};

template <typename... Ts> class View
{
    static_assert(sizeof...(Ts) > 0, "a view needs at least one component type");

public:
    explicit View(Registry& registry)
        : pools_(&registry.assure<Ts>()...)
    {
        std::apply(
            [this](auto*... pools) {
                const PoolBase* candidates[] = { pools... };
                walked_ = *std::min_element(std::begin(candidates), std::end(candidates),
                    [](const PoolBase* a, const PoolBase* b) { return a->size() < b->size(); });
            },
            pools_);
    }

    // Calls `function(entity, Ts&...)` for every entity in the walk order.
    template <typename Function> void each(Function function)
    {
        for (std::size_t position = walked_->size(); position-- > 0;) {
            if (position >= walked_->size())
                continue; // a removal during the visit shrank the pool
            const Entity entity = walked_->data()[position];
            if (!hasAll(entity))
                continue;
            std::apply([&](auto*... pools) { function(entity, pools->get(entity)...); }, pools_);
        }
    }

    // The entities of the walk, in its order.
    std::vector<Entity> entities() const
    {
        std::vector<Entity> result;
        for (std::size_t position = walked_->size(); position-- > 0;) {
            const Entity entity = walked_->data()[position];
            if (hasAll(entity))
                result.push_back(entity);
        }
        return result;
    }

    // The number of members of the walked pool (an upper bound of the walk's length).
    std::size_t sizeHint() const { return walked_->size(); }

    template <typename T> T& get(Entity entity) { return std::get<Pool<T>*>(pools_)->get(entity); }

private:
    bool hasAll(Entity entity) const
    {
        return std::apply([entity](auto*... pools) { return (pools->has(entity) && ...); }, pools_);
    }

    std::tuple<Pool<Ts>*...> pools_;
    const PoolBase* walked_ = nullptr;
};

template <typename... Ts> View<Ts...> Registry::view()
{
    return View<Ts...>(*this);
}

} // namespace ecs
} // namespace Qvx
