#pragma once

// A fixed set of N reusable objects shared between threads. `acquire` hands out a free object (the one given
// back most recently, whose buffers are already grown), waiting while all N are in use; the object returns by
// itself when its last intrusive reference is dropped, on whatever thread that happens. Nothing is allocated
// after construction. Destroy the pool only once every object is free again.
//
// Threads: `acquire` from any thread; the reference count is atomic, the free list is guarded by the mutex.
#include "archive/src/AbstractArchive.h"

#include <atomic>
#include <boost/container/static_vector.hpp>
#include <boost/smart_ptr/intrusive_ptr.hpp>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace Qvx {

namespace PoolDetails_ {

class PooledObject;

class ConcurrentObjectsPool_
{
public:
    virtual ~ConcurrentObjectsPool_() = default;
    // Takes back an object whose reference count has reached zero.
    virtual void release(PooledObject* object) = 0;
};

// The header every pooled object starts with: its reference count (0 while free) and its pool.
class PooledObject
{
public:
    explicit PooledObject(ConcurrentObjectsPool_* pool)
        : pool_(pool)
    {
    }
    PooledObject(const PooledObject&) = delete;
    PooledObject& operator=(const PooledObject&) = delete;

    uint64_t useCount() const { return count_.load(); }

    friend void intrusive_ptr_add_ref(PooledObject* object) { object->count_.fetch_add(1); }
    friend void intrusive_ptr_release(PooledObject* object)
    {
        if (object->count_.fetch_sub(1) == 1)
            object->pool_->release(object);
    }

private:
    std::atomic<uint64_t> count_ { 0 };
    ConcurrentObjectsPool_* pool_;
};

} // namespace PoolDetails_

template <typename T> using PooledPtr = boost::intrusive_ptr<T>;

// T derives from PoolDetails_::PooledObject, is constructed from the pool pointer and has `reset()`, which clears
// what describes one use.
template <typename T, size_t N>
class ConcurrentObjectsPool : public PoolDetails_::ConcurrentObjectsPool_, noncopyable_::noncopyable
{
public:
    ConcurrentObjectsPool()
    {
        for (size_t i = 0; i < N; ++i) {
            objects_.emplace_back(this);
            freeList_.push_back(&objects_.back());
        }
    }
    ~ConcurrentObjectsPool() override = default;

    PooledPtr<T> acquire()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        available_.wait(lock, [this] { return !freeList_.empty(); });
        T* object = freeList_.back();
        freeList_.pop_back();
        object->reset();
        return PooledPtr<T>(object);
    }

    // Free objects, for tests and checks.
    size_t freeCount() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return freeList_.size();
    }
    const T* objectAt(size_t index) const { return &objects_[index]; }

    void release(PoolDetails_::PooledObject* object) override
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            freeList_.push_back(static_cast<T*>(object));
        }
        available_.notify_all();
    }

private:
    boost::container::static_vector<T, N> objects_;
    boost::container::static_vector<T*, N> freeList_;
    std::condition_variable available_;
    mutable std::mutex mutex_;
};

} // namespace Qvx
