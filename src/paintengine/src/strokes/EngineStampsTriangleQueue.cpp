/*
 * Queues mesh stamps in a linked list and streams the triangles under each one, unless the list
 * equals the cached one, in which case the range of the entry before is reused. New lists go
 * through the pass's binding, mark its mask and widen the overall range; the pass's flush runs
 * first if the binding is short of room. Entries are taken from a locked pool shared by the whole
 * process and return there on clear.
 */
#include "paintengine/src/strokes/EngineStampsTriangleQueue.h"

#include "paintengine/src/mirrors/EngineMeshStampGeometry.h"
#include "renderer/src/MeshQueries.h"

#include <algorithm>
#include <atomic>
#include <boost/pool/pool.hpp>
#include <chrono>
#include <new>
#include <thread>

namespace Qvx::PaintEngine {

struct EngineStampsTriangleEntryPool::Impl_
{
    std::atomic_flag busy = ATOMIC_FLAG_INIT;
    boost::pool<> storage { sizeof(EngineStampsTriangleEntry) };
    std::size_t inUse = 0;

    // Acquire on taking the flag and release on clearing it make one thread's pool changes visible
    // to the next. The count starts at 1, so the first sleep follows the 64th failed attempt, not
    // the first.
    void lock()
    {
        for (uint32_t attempts = 1; busy.test_and_set(std::memory_order_acquire); ++attempts)
            if (attempts % 64 == 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    void unlock() { busy.clear(std::memory_order_release); }
};

EngineStampsTriangleEntryPool::EngineStampsTriangleEntryPool()
    : impl_(new Impl_)
{
}

// The pool lives until the process ends; its memory goes with it.
EngineStampsTriangleEntryPool::~EngineStampsTriangleEntryPool() = default;

EngineStampsTriangleEntryPool& EngineStampsTriangleEntryPool::instance()
{
    // Allocated once and never deleted, so a queue destroyed while the process exits can still
    // give its entries back.
    static EngineStampsTriangleEntryPool* pool = new EngineStampsTriangleEntryPool;
    return *pool;
}

EngineStampsTriangleEntry* EngineStampsTriangleEntryPool::take()
{
    impl_->lock();
    void* memory = impl_->storage.malloc();
    if (memory)
        ++impl_->inUse;
    // Unlocked before the null test, so the exception for exhausted memory does not leave the pool
    // locked.
    impl_->unlock();
    if (!memory)
        throw std::bad_alloc();
    return new (memory) EngineStampsTriangleEntry;
}

void EngineStampsTriangleEntryPool::give(EngineStampsTriangleEntry* entry)
{
    if (!entry)
        return;
    entry->~EngineStampsTriangleEntry();
    impl_->lock();
    impl_->storage.free(entry);
    --impl_->inUse;
    impl_->unlock();
}

std::size_t EngineStampsTriangleEntryPool::inUse() const
{
    impl_->lock();
    const std::size_t n = impl_->inUse;
    impl_->unlock();
    return n;
}

EngineStampsTriangleQueue::EngineStampsTriangleQueue(
    MeshBoxQuery* tree, EngineMeshStampGeometry& geometry, EngineStampsElementStream& binding)
    : tree_(tree)
    , geometry_(&geometry)
    , binding_(&binding)
{
}

EngineStampsTriangleQueue::~EngineStampsTriangleQueue()
{
    clear();
}

void EngineStampsTriangleQueue::clear()
{
    EngineStampsTriangleEntryPool& pool = EngineStampsTriangleEntryPool::instance();
    // The next pointer is read before give, which destroys the entry. cachedLists_ is deliberately
    // not reset below: it keeps counting, so a markedList value from before the clear cannot match
    // a list cached after it.
    while (head_) {
        EngineStampsTriangleEntry* next = head_->next;
        pool.give(head_);
        head_ = next;
    }
    tail_ = nullptr;
    size_ = 0;
    cachedCount_ = 0;
    overall_ = {};
    hasOverall_ = false;
}

EngineStampsTriangleEntry* EngineStampsTriangleQueue::append(const EngineStampPageHead* page, uint32_t stampIndex)
{
    EngineStampsTriangleEntry* entry = EngineStampsTriangleEntryPool::instance().take();
    entry->page = page;
    entry->stampIndex = stampIndex;
    if (tail_)
        tail_->next = entry;
    else
        head_ = entry;
    tail_ = entry;
    ++size_;
    return entry;
}

void EngineStampsTriangleQueue::queueMeshStamp(
    EngineStampsTrianglePass& pass, const EngineStampBox& box, const EngineStampPageHead* page, uint32_t stampIndex)
{
    TriangleRange found;
    // Without a tree the range stays as constructed, and the stamp is still queued.
    if (tree_)
        found = tree_->query(box.min, box.max);
    queueTriangles(pass, found.first, uint32_t(found.size()), page, stampIndex);
}

void EngineStampsTriangleQueue::queueTriangles(EngineStampsTrianglePass& pass, const uint32_t* triangles,
    uint32_t count, const EngineStampPageHead* page, uint32_t stampIndex)
{
    // The comparison is by order as well as content, so the same triangles in another order are
    // streamed again. An empty list never counts as a repeat.
    const bool repeats = count != 0 && count == cachedCount_ && std::equal(triangles, triangles + count, cached_);
    if (repeats) {
        // Read before append, which makes the new entry the tail.
        const OglUtils::OglStreamRange previous = tail_ ? tail_->range : OglUtils::OglStreamRange {};
        append(page, stampIndex)->range = previous;
        // A repeated list skips writeStampTriangles, which otherwise receives the mask, so a pass
        // that has not yet had this list marks it here, once.
        if (pass.mask && pass.markedList != cachedLists_) {
            markTrianglesCoverage(*geometry_, cached_, cachedCount_, *pass.mask);
            pass.markedList = cachedLists_;
        }
    } else {
        // Room is reckoned at 24 per triangle: with 2400 remaining, 100 triangles fit and 101
        // cause a flush. It runs before append so that the new stamp is not among those drawn.
        if (binding_->isBound() && binding_->remaining() / 24 < count)
            pass.flush();
        EngineStampsTriangleEntry* entry = append(page, stampIndex);
        if (count != 0) {
            engageElementStream(*binding_);
            entry->range = writeStampTriangles(*binding_, *geometry_, triangles, count, pass.mask);
            // The first range replaces the default one; otherwise its begin would take part in the
            // minimum. Ranges 300 to 540 and 540 to 612 give 300 to 612.
            if (!hasOverall_)
                overall_ = entry->range;
            overall_.begin = std::min(overall_.begin, entry->range.begin);
            overall_.end = std::max(overall_.end, entry->range.end);
            hasOverall_ = true;
            if (count <= kCachedTriangles) {
                std::copy(triangles, triangles + count, cached_);
                cachedCount_ = count;
                ++cachedLists_;
                pass.markedList = cachedLists_;
            } else {
                // A list of 9 or more is not kept. The older cached list is dropped as well,
                // because the tail's range no longer belongs to it.
                cachedCount_ = 0;
            }
        }
    }
    // Done for repeated lists too. An empty stamp leaves the pass's previous value in place.
    if (count != 0 && pass.wantsTexelScale) {
        const std::vector<float>& scales = geometry_->texelScale().perTriangle;
        float largest = 0.f;
        for (uint32_t i = 0; i < count; ++i)
            largest = std::max(largest, scales[triangles[i]]);
        pass.texelScale = largest;
    }
}

} // namespace Qvx::PaintEngine
