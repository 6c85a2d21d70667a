#pragma once

#include "resources/src/TavrelsPool.h"

#include <string>

namespace TavrelAir {
class GraphDesc;
} // namespace TavrelAir

namespace Qvx::Tavrels {

// A counted handle on a pool's shared graph instance: while it holds an entry the instance stays alive.
// Copies share the entry and count once each. One thread at a time per handle.
class InstanceHandle
{
public:
    InstanceHandle() = default;
    // Null entry when the pool has no instance for the graph.
    InstanceHandle(TavrelsPool* pool, const std::string& graphUrl, ResourceContext* context);
    InstanceHandle(const InstanceHandle& other);
    InstanceHandle& operator=(const InstanceHandle& other);
    ~InstanceHandle();

    void reset();
    // The instance's graph description; null without an entry.
    const TavrelAir::GraphDesc* graphDesc() const;

    TavrelsPool* pool() const { return pool_; }
    TavrelsPool::InstanceEntry* entry() const { return entry_; }
    explicit operator bool() const { return entry_ != nullptr; }

private:
    TavrelsPool* pool_ = nullptr;
    TavrelsPool::InstanceEntry* entry_ = nullptr;
};

} // namespace Qvx::Tavrels
