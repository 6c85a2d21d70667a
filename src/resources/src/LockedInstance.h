#pragma once

#include "resources/src/InstanceHandle.h"

#include <mutex>

namespace Qvx::Tavrels {

// Holds a handle's instance mutex for its scope and shows the shared graph instance. The handle must hold
// an entry and outlive the lock.
class LockedInstance
{
public:
    explicit LockedInstance(const InstanceHandle& handle)
        : handle_(&handle)
        , mutex_(&handle.entry()->mutex)
        , instance_(handle.entry()->instance.get())
    {
        mutex_->lock();
    }
    LockedInstance(const LockedInstance&) = delete;
    LockedInstance& operator=(const LockedInstance&) = delete;
    ~LockedInstance() { mutex_->unlock(); }

    const InstanceHandle& handle() const { return *handle_; }
    TavrelAir::GraphInstance* instance() const { return instance_; }
    TavrelAir::GraphInstance* operator->() const { return instance_; }

private:
    const InstanceHandle* handle_;
    std::mutex* mutex_;
    TavrelAir::GraphInstance* instance_;
};

} // namespace Qvx::Tavrels
