/*
 * Keeps a pool's reference count in step with the handles: copying adds a reference, and reset,
 * which assignment and destruction use, releases it.
 */
#include "resources/src/InstanceHandle.h"

#include "tavrelair/src/GraphInstance.h"

namespace Qvx::Tavrels {

InstanceHandle::InstanceHandle(TavrelsPool* pool, const std::string& graphUrl, ResourceContext* context)
    : pool_(pool)
    , entry_(pool ? pool->acquireInstance(graphUrl, context) : nullptr)
{
}

InstanceHandle::InstanceHandle(const InstanceHandle& other)
    : pool_(other.pool_)
    , entry_(other.entry_)
{
    if (entry_)
        pool_->addInstanceRef(entry_);
}

InstanceHandle& InstanceHandle::operator=(const InstanceHandle& other)
{
    // Covers self-assignment too: releasing first could drop the last reference to the entry about
    // to be shared.
    if (entry_ == other.entry_)
        return *this;
    reset();
    pool_ = other.pool_;
    entry_ = other.entry_;
    if (entry_)
        pool_->addInstanceRef(entry_);
    return *this;
}

InstanceHandle::~InstanceHandle()
{
    reset();
}

void InstanceHandle::reset()
{
    if (entry_)
        pool_->releaseInstance(entry_);
    // Makes a second reset harmless; pool_ is kept.
    entry_ = nullptr;
}

const TavrelAir::GraphDesc* InstanceHandle::graphDesc() const
{
    return entry_ ? entry_->instance->desc : nullptr;
}

} // namespace Qvx::Tavrels
