/*
 * Moves surfaces between intrusive lists and keeps the byte counters that decide when video memory
 * is relieved. A surface is taken from the free list or newly made, sits in the recency lists
 * while referenced, and comes back through recycleSurface, either straight to the free list or to
 * the released list until purgeReleased empties it. Charging video memory runs the budget check,
 * which first requests packing and then evicts, both starting with the aged lists and from the
 * least recent end.
 */
#include "paintengine/src/core/EngineSurfacePool.h"

#include "paintengine/src/core/EngineReadbackWorker.h"
#include "paintengine/src/core/EngineRenderContext.h"

#include <algorithm>

namespace Qvx::PaintEngine {

EngineSurfacePool::PurgeScope::PurgeScope(EngineSurfacePool& pool)
    : pool_(&pool)
{
    ++pool_->purgeDepth_;
    pool_->purgeReleased();
}

EngineSurfacePool::PurgeScope::~PurgeScope()
{
    --pool_->purgeDepth_;
}

EngineSurfacePool::EngineSurfacePool(EngineRenderContext* renderContext, uint64_t budget, EngineReadbackWorker* worker)
    : renderContext_(renderContext)
    , budget_(budget)
    , readbackWorker_(worker)
{
}

EngineSurfacePool::~EngineSurfacePool()
{
    purgeReleased();
    while (!free_.empty()) {
        EngineSurface* s = &free_.front();
        free_.pop_front();
        delete s;
    }
    released_.clear();
    for (SurfaceList& l : lists_)
        l.clear();
}

EngineSurfaceRef EngineSurfacePool::createSurface()
{
    EngineSurface* s = nullptr;
    if (!free_.empty()) {
        s = &free_.front();
        free_.pop_front();
    } else {
        s = new EngineSurface(this);
    }
    lists_[Recent].push_front(*s);
    s->addRef();
    return EngineSurfaceRef::adopt(s);
}

void EngineSurfacePool::recycleSurface(EngineSurface* s)
{
    // An evicted surface with no job or tile map is cleared right away; others that still have
    // content keep it on the released list, which the packing and eviction passes do not walk.
    if (purgeDepth_ > 0 || (s->isEvicted() && !s->pendingJob() && !s->tileMap()))
        s->clear();
    s->unlink();
    if (s->isEmpty())
        free_.push_back(*s);
    else
        released_.push_back(*s);
}

void EngineSurfacePool::touchSurface(EngineSurface* s)
{
    s->unlink();
    lists_[Recent].push_front(*s);
}

// Empty and evicted surfaces stay where they are. Filing at the back puts a surface at the end the
// passes visit first.
void EngineSurfacePool::fileKept(EngineSurface* s)
{
    if (s->isResident()) {
        s->unlink();
        lists_[Kept].push_back(*s);
    } else if (s->isPacked()) {
        s->unlink();
        lists_[KeptPacked].push_back(*s);
    }
}

void EngineSurfacePool::fileRetained(EngineSurface* s)
{
    if (s->isResident()) {
        s->unlink();
        lists_[Retained].push_back(*s);
    } else if (s->isPacked()) {
        s->unlink();
        lists_[RetainedPacked].push_front(*s);
    }
}

void EngineSurfacePool::charge(int category, uint64_t bytes, uint64_t rawBytes)
{
    if (category == Ram) {
        ramBytes_ += bytes;
        ramRawBytes_ += rawBytes;
    } else if (category == Vram) {
        // The check can pack or evict unpinned surfaces, so a caller that needs one to stay
        // resident must hold a pin across the charge.
        gpuBytes_ += bytes;
        budgetCheck();
    }
}

void EngineSurfacePool::uncharge(int category, uint64_t bytes, uint64_t rawBytes)
{
    // An unsigned wrap would leave a huge count and force evictions, so taking 150 from 100 gives
    // 0.
    const auto sub = [](uint64_t& counter, uint64_t n) { counter = counter > n ? counter - n : 0; };
    if (category == Ram) {
        sub(ramBytes_, bytes);
        sub(ramRawBytes_, rawBytes);
    } else if (category == Vram) {
        sub(gpuBytes_, bytes);
    }
}

void EngineSurfacePool::setBudget(uint64_t bytes)
{
    const bool lower = bytes < budget_;
    budget_ = bytes;
    if (lower)
        budgetCheck();
}

void EngineSurfacePool::budgetCheck()
{
    // With a budget of 1000 and 3 quarters the soft limit is 750; at 800 bytes in use the passes
    // look for 100 bytes, twice the overshoot.
    const uint64_t soft = (budget_ * pressureQuarters_) >> 2;
    if (gpuBytes_ > soft) {
        int64_t excess = int64_t(2 * (gpuBytes_ - soft));
        packPass(Aged, AgedPacked, excess);
        packPass(Retained, RetainedPacked, excess);
        packPass(Kept, KeptPacked, excess);
        packPass(Recent, RecentPacked, excess);
    }
    if (gpuBytes_ > budget_)
        evictionPass();
}

void EngineSurfacePool::packPass(int source, int destination, int64_t& excess)
{
    SurfaceList& from = lists_[size_t(source)];
    SurfaceList& to = lists_[size_t(destination)];
    if (excess <= 0 || from.empty())
        return;
    // Walk from the least recently used end; `next` is the surface in front of the current one.
    EngineSurface* current = &from.back();
    while (current && excess > 0) {
        if (readbackWorker_ && readbackWorker_->queuedCount() >= kMaxQueuedJobs)
            return;
        EngineSurface* next = current == &from.front() ? nullptr : &*std::prev(from.iterator_to(*current));
        if (!current->isPinned()) {
            // A surface that cannot be packed moves too, so the next pass over the source list
            // does not test it again; a pinned one stays.
            current->unlink();
            to.push_front(*current);
            if (current->canPack()) {
                excess -= int64_t(current->chargedBytes());
                current->requestPack();
            }
        }
        current = next;
    }
}

void EngineSurfacePool::evictionPass()
{
    const uint64_t twice = 2 * budget_;
    // The further over budget, the deeper the cut: with a budget of 1000, usage of 1100 gives a
    // target of 900, and 2000 or more gives 0.
    const uint64_t target = twice - std::min(gpuBytes_, twice);
    SurfaceList collected;
    for (int index = kListCount - 1; index >= 0 && gpuBytes_ > target; --index) {
        SurfaceList& l = lists_[size_t(index)];
        if (l.empty())
            continue;
        EngineSurface* current = &l.back();
        while (current && gpuBytes_ > target) {
            EngineSurface* next = current == &l.front() ? nullptr : &*std::prev(l.iterator_to(*current));
            const bool eligible
                = (current->isResident() || current->isPacked()) && !current->isPinned() && !current->isSparse();
            if (eligible) {
                current->unlink();
                // A separate list keeps the walk from meeting these surfaces again when it reaches
                // the evicted list at index 0.
                collected.push_back(*current);
                current->evict();
            }
            current = next;
        }
    }
    lists_[EvictedList].splice(lists_[EvictedList].begin(), collected);
}

void EngineSurfacePool::ageLists()
{
    SurfaceList& aged = lists_[Aged];
    // Each splice goes in front of the last, so the order becomes recent, retained, kept, then
    // those already aged.
    aged.splice(aged.begin(), lists_[Kept]);
    aged.splice(aged.begin(), lists_[Retained]);
    aged.splice(aged.begin(), lists_[Recent]);
    SurfaceList& agedPacked = lists_[AgedPacked];
    agedPacked.splice(agedPacked.begin(), lists_[KeptPacked]);
    agedPacked.splice(agedPacked.begin(), lists_[RetainedPacked]);
    agedPacked.splice(agedPacked.begin(), lists_[RecentPacked]);
}

void EngineSurfacePool::purgeReleased()
{
    // createSurface hands out free surfaces without checking them, so they are emptied before they
    // join that list.
    for (EngineSurface& s : released_)
        s.clear();
    free_.splice(free_.end(), released_);
}

uint8_t* EngineSurfacePool::decodeScratch(size_t bytes)
{
    if (decodeScratch_.size() < bytes)
        decodeScratch_.resize(bytes, 64);
    return decodeScratch_.data();
}

void EngineSurfacePool::doneWithDecodeScratch()
{
    if (decodeScratch_.size() > kKeptDecodeBytes)
        decodeScratch_.clear();
}

void EngineSurfacePool::pumpReadback()
{
    if (readbackWorker_)
        readbackWorker_->collectCompleted();
}

int EngineSurfacePool::listOf(const EngineSurface* surface) const
{
    // Surfaces do not record their list, so this compares addresses list by list.
    const auto holds = [surface](const SurfaceList& l) {
        return std::any_of(l.begin(), l.end(), [surface](const EngineSurface& s) { return &s == surface; });
    };
    for (int i = 0; i < kListCount; ++i)
        if (holds(lists_[size_t(i)]))
            return i;
    if (holds(released_))
        return -1;
    if (holds(free_))
        return -2;
    return -3;
}

} // namespace Qvx::PaintEngine
