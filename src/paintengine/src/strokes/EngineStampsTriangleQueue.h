#pragma once

// The mesh stamps of one consumer pass, each with the stream range of the triangles under it. Stamps that
// cover the same few triangles (at most 8) as the stamp before share its range, so a slow stroke streams once;
// when the stream runs short the pass's flush draws what is queued first. Entries come from one process-wide
// pool shared by every engine (guarded by a spin lock that sleeps 50 ms every 64 failed attempts) and go back
// to it when the queue is cleared or destroyed.
//
// A queue belongs to one pass on the engine GL thread; only the entry pool is shared between threads.

#include "oglutils/src/OglStreamBuffer.h"
#include "paintengine/src/strokes/EngineRoiBlockMask.h"
#include "paintengine/src/strokes/EngineStampTriangles.h"

#include <cstddef>
#include <cstdint>
#include <functional>

namespace Qvx {
class MeshBoxQuery;
}

namespace Qvx::PaintEngine {

class EngineMeshStampGeometry;
struct EngineStampPageHead;

// One queued stamp: where it is (page and index) and the stream range of its triangles.
struct EngineStampsTriangleEntry
{
    EngineStampsTriangleEntry* next = nullptr;
    const EngineStampPageHead* page = nullptr;
    uint32_t stampIndex = 0;
    OglUtils::OglStreamRange range;
};

// The process-wide pool of queue entries.
class EngineStampsTriangleEntryPool
{
public:
    static EngineStampsTriangleEntryPool& instance();

    EngineStampsTriangleEntry* take();
    void give(EngineStampsTriangleEntry* entry);
    // Entries handed out and not given back.
    std::size_t inUse() const;

private:
    EngineStampsTriangleEntryPool();
    ~EngineStampsTriangleEntryPool();
    struct Impl_;
    Impl_* impl_;
};

// What the queue needs of the pass that owns it.
struct EngineStampsTrianglePass
{
    // The blocks the queued triangles touch; may be null.
    EngineStampsCoverageMask* mask = nullptr;
    // Draws what is queued and restarts the element binding; called when the stream runs short. An empty
    // function throws std::bad_function_call.
    std::function<void()> flush;
    // The cached list the mask has received (the queue's cached-list counter at that time).
    uint64_t markedList = 0;
    // When set, every non-empty stamp leaves the largest texel scale of its triangles in `texelScale`.
    bool wantsTexelScale = false;
    float texelScale = 0.f;
};

class EngineStampsTriangleQueue
{
public:
    static constexpr uint32_t kCachedTriangles = 8;

    // `tree` finds the triangles under a box (null: none).
    EngineStampsTriangleQueue(
        MeshBoxQuery* tree, EngineMeshStampGeometry& geometry, EngineStampsElementStream& binding);
    ~EngineStampsTriangleQueue();
    EngineStampsTriangleQueue(const EngineStampsTriangleQueue&) = delete;
    EngineStampsTriangleQueue& operator=(const EngineStampsTriangleQueue&) = delete;

    // Appends the stamp with the triangles under `box`, streaming them unless they repeat the cached list.
    void queueMeshStamp(EngineStampsTrianglePass& pass, const EngineStampBox& box, const EngineStampPageHead* page,
        uint32_t stampIndex);
    // The same with a triangle list already found (the box query's answer).
    void queueTriangles(EngineStampsTrianglePass& pass, const uint32_t* triangles, uint32_t count,
        const EngineStampPageHead* page, uint32_t stampIndex);

    // The binding the next stamps stream through (the consumer's binder may be made afresh between stamps).
    void setBinding(EngineStampsElementStream& binding) { binding_ = &binding; }
    // Gives every entry back to the pool and forgets the cached list and the overall range.
    void clear();

    const EngineStampsTriangleEntry* first() const { return head_; }
    const EngineStampsTriangleEntry* last() const { return tail_; }
    std::size_t size() const { return size_; }
    // From the first streamed byte of the pass to the last.
    const OglUtils::OglStreamRange& overallRange() const { return overall_; }
    uint64_t cachedListsStreamed() const { return cachedLists_; }
    uint32_t cachedCount() const { return cachedCount_; }

private:
    EngineStampsTriangleEntry* append(const EngineStampPageHead* page, uint32_t stampIndex);

    MeshBoxQuery* tree_;
    EngineMeshStampGeometry* geometry_;
    EngineStampsElementStream* binding_;
    EngineStampsTriangleEntry* head_ = nullptr;
    EngineStampsTriangleEntry* tail_ = nullptr;
    std::size_t size_ = 0;
    uint32_t cached_[kCachedTriangles] = {};
    uint32_t cachedCount_ = 0;
    uint64_t cachedLists_ = 0;
    OglUtils::OglStreamRange overall_;
    bool hasOverall_ = false;
};

} // namespace Qvx::PaintEngine
