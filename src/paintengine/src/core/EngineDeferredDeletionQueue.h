#pragma once

#include "paintengine/src/core/EngineDeferredObject.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace Qvx::PaintEngine {

// The back end's queue of objects to delete later on the engine thread, between GL calls.
//
// Threads: the engine thread only.
class EngineDeferredDeletionQueue
{
public:
    EngineDeferredDeletionQueue() = default;
    ~EngineDeferredDeletionQueue() { flush(); }
    EngineDeferredDeletionQueue(const EngineDeferredDeletionQueue&) = delete;
    EngineDeferredDeletionQueue& operator=(const EngineDeferredDeletionQueue&) = delete;

    void defer(std::unique_ptr<EngineDeferredObject> object)
    {
        if (object)
            objects_.push_back(std::move(object));
    }
    // Deletes every queued object, in queue order.
    void flush()
    {
        std::vector<std::unique_ptr<EngineDeferredObject>> objects;
        objects.swap(objects_);
        objects.clear();
    }
    std::size_t size() const { return objects_.size(); }
    bool empty() const { return objects_.empty(); }

private:
    std::vector<std::unique_ptr<EngineDeferredObject>> objects_;
};

} // namespace Qvx::PaintEngine
