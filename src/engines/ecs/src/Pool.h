#pragma once

#include "engines/ecs/src/Entity.h"

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace Qvx {
namespace ecs {

// The entity side of a component pool: a sparse array indexed by entity index that gives each member's
// position in the dense array of members. Lookups are plain indexing; removal moves the last member into the
// hole, so the dense order is not stable.
class PoolBase
{
public:
    virtual ~PoolBase() = default;

    bool has(Entity entity) const
    {
        const Entity index = entityIndex(entity);
        return index < sparse_.size() && sparse_[index] != absent && dense_[sparse_[index]] == entity;
    }

    std::size_t size() const { return dense_.size(); }
    bool empty() const { return dense_.empty(); }
    // The members in dense order.
    const Entity* data() const { return dense_.data(); }
    // Dense position of a member; only for members.
    std::size_t position(Entity entity) const { return sparse_[entityIndex(entity)]; }

    // Removes the member and its component; does nothing for a non-member.
    bool remove(Entity entity)
    {
        if (!has(entity))
            return false;
        const std::size_t hole = sparse_[entityIndex(entity)];
        const std::size_t last = dense_.size() - 1;
        if (hole != last) {
            dense_[hole] = dense_[last];
            sparse_[entityIndex(dense_[hole])] = static_cast<std::uint32_t>(hole);
        }
        moveLastInto(hole);
        dense_.pop_back();
        sparse_[entityIndex(entity)] = absent;
        return true;
    }

protected:
    static constexpr std::uint32_t absent = 0xFFFFFFFFu;

    // Appends the member; the derived pool appends its component in step.
    void addEntity(Entity entity)
    {
        const Entity index = entityIndex(entity);
        if (index >= sparse_.size())
            sparse_.resize(index + 1, absent);
        sparse_[index] = static_cast<std::uint32_t>(dense_.size());
        dense_.push_back(entity);
    }

    // Moves the last component into `hole` (when they differ) and drops the last one.
    virtual void moveLastInto(std::size_t hole) = 0;

private:
    std::vector<std::uint32_t> sparse_;
    std::vector<Entity> dense_;
};

// One component type's pool: the dense components in step with the dense members.
template <typename T> class Pool final : public PoolBase
{
public:
    template <typename... Args> T& add(Entity entity, Args&&... args)
    {
        if constexpr (std::is_aggregate_v<T>)
            components_.push_back(T { std::forward<Args>(args)... });
        else
            components_.emplace_back(std::forward<Args>(args)...);
        addEntity(entity);
        return components_.back();
    }

    T& get(Entity entity) { return components_[position(entity)]; }
    const T& get(Entity entity) const { return components_[position(entity)]; }
    T* tryGet(Entity entity) { return has(entity) ? &components_[position(entity)] : nullptr; }
    const T* tryGet(Entity entity) const { return has(entity) ? &components_[position(entity)] : nullptr; }

    T* raw() { return components_.data(); }
    const T* raw() const { return components_.data(); }

private:
    void moveLastInto(std::size_t hole) override
    {
        if (hole + 1 != components_.size())
            components_[hole] = std::move(components_.back());
        components_.pop_back();
    }

    std::vector<T> components_;
};

} // namespace ecs
} // namespace Qvx
