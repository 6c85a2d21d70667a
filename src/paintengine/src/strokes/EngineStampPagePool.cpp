/*
 * Hands out page blocks against a byte limit: a free page first, otherwise one evicted from the
 * registered lists when the limit would be passed, otherwise a new block. Ages come from a rising
 * counter and only list fronts are compared, so touching a front page also delays the pages behind
 * it. bytesInUse_ counts listed and free pages alike, at pageBytes_ each, without the head.
 * oldestAge_ and oldestList_ cache the next page to evict, and kNoAge forces a new scan.
 */
#include "paintengine/src/strokes/EngineStampPagePool.h"

#include <cstdlib>
#include <new>

namespace Qvx::PaintEngine {

EngineStampPagePool::EngineStampPagePool(EngineBackEnd* backEnd, uint64_t itemBytes, uint64_t limitBytes)
    : backEnd_(backEnd)
    , pageBytes_(itemBytes * kStampsPerPage)
    , limit_(limitBytes)
{
}

EngineStampPagePool::~EngineStampPagePool()
{
    while (!freePages_.empty()) {
        EngineStampPageHead* page = &freePages_.front();
        freePages_.pop_front();
        freeBlock(page);
    }
    // Pages still held by lists are not freed here; each detached list frees its own when it is
    // cleared.
    while (!lists_.empty()) {
        EngineStampPageListBase& list = lists_.front();
        list.unlink();
        list.detachFromPool();
    }
}

void EngineStampPagePool::registerList(EngineStampPageListBase* list)
{
    list->unlink();
    lists_.push_back(*list);
    // A list that already holds pages may hold the oldest one.
    if (!list->empty())
        oldestAge_ = kNoAge;
}

void EngineStampPagePool::unregisterList(EngineStampPageListBase* list)
{
    if (oldestList_ == list) {
        oldestAge_ = kNoAge;
        oldestList_ = nullptr;
    }
    list->unlink();
}

uint64_t EngineStampPagePool::oldestAge()
{
    if (oldestAge_ != kNoAge)
        return oldestAge_;
    uint64_t best = kNoAge;
    EngineStampPageListBase* bestList = nullptr;
    for (EngineStampPageListBase& list : lists_) {
        if (list.empty())
            continue;
        const uint64_t age = list.pages().front().age;
        if (!bestList || age < best) {
            best = age;
            bestList = &list;
        }
    }
    oldestAge_ = best;
    oldestList_ = bestList;
    return best;
}

EngineStampPageHead* EngineStampPagePool::evictOne()
{
    if (oldestAge() == kNoAge)
        return nullptr;
    EngineStampPageListBase* list = oldestList_;
    EngineStampPageHead* page = list->takeFront();
    // Pages appended one after the other carry consecutive ages: the next eviction from the same list
    // usually needs no scan.
    ++oldestAge_;
    bytesInUse_ -= pageBytes_;
    // Ages are not reused, so an exact match proves this front is now the oldest. After age 7
    // goes, a front of age 8 keeps the cache, while one of age 9 forces a scan.
    if (list->empty() || list->pages().front().age != oldestAge_) {
        oldestAge_ = kNoAge;
        oldestList_ = nullptr;
    }
    return page;
}

EngineStampPageHead* EngineStampPagePool::acquire()
{
    EngineStampPageHead* page = nullptr;
    if (!freePages_.empty()) {
        page = &freePages_.front();
        freePages_.pop_front();
        --freeCount_;
    } else {
        if (bytesInUse_ + pageBytes_ > limit_) {
            // A limit below one page saturates at 0: every listed page may go, and one is still handed out.
            const uint64_t floor = limit_ > pageBytes_ ? limit_ - pageBytes_ : 0;
            // Evicts until one more page fits: with a limit of 10 pages and 10 in use, the floor
            // is 9 and one eviction is enough. The first evicted block is reused and further ones
            // are freed. If nothing is left to evict, a block is allocated even above the limit.
            while (bytesInUse_ > floor) {
                EngineStampPageHead* evicted = evictOne();
                if (!evicted)
                    break;
                if (!page)
                    page = evicted;
                else
                    freeBlock(evicted);
            }
        }
        if (!page)
            page = allocateBlock();
        bytesInUse_ += pageBytes_;
    }
    page->stampCount = 0;
    page->age = ageCounter_++;
    page->list = nullptr;
    return page;
}

void EngineStampPagePool::release(EngineStampPageHead* page)
{
    forgetIfOldest(page);
    page->list = nullptr;
    // The block stays allocated, so bytesInUse_ is left as it is, and acquire adds nothing when it
    // takes the page back.
    freePages_.push_front(*page);
    ++freeCount_;
}

void EngineStampPagePool::touch(EngineStampPageHead* page)
{
    // Must come before the new age is written, since the cached oldest page is recognised by its
    // old age.
    forgetIfOldest(page);
    page->age = ageCounter_++;
}

void EngineStampPagePool::trim(uint64_t limit, EngineStampPageHead** keep)
{
    while (!freePages_.empty()) {
        EngineStampPageHead* page = &freePages_.front();
        freePages_.pop_front();
        --freeCount_;
        bytesInUse_ -= pageBytes_;
        freeBlock(page);
    }
    if (keep)
        *keep = nullptr;
    while (bytesInUse_ > limit) {
        EngineStampPageHead* page = evictOne();
        if (!page)
            break;
        // The first evicted page goes to the caller, who then owns a block that bytesInUse_ no
        // longer counts.
        if (keep && !*keep)
            *keep = page;
        else
            freeBlock(page);
    }
}

void EngineStampPagePool::setLimit(uint64_t limitBytes)
{
    limit_ = limitBytes;
    if (bytesInUse_ > limit_)
        trim(limit_);
}

EngineStampPageHead* EngineStampPagePool::allocateBlock()
{
    // Both block sizes are multiples of 16, as aligned_alloc wants.
    void* block = std::aligned_alloc(16, blockBytes());
    if (!block)
        throw std::bad_alloc();
    ++allocatedBlocks_;
    return new (block) EngineStampPageHead;
}

void EngineStampPagePool::freeBlock(EngineStampPageHead* page)
{
    page->~EngineStampPageHead();
    // EngineStampPageListBase::clear frees blocks the same way once the pool is gone, so a change
    // of allocator has to reach both places.
    std::free(page);
    ++freedBlocks_;
}

void EngineStampPagePool::forgetIfOldest(const EngineStampPageHead* page)
{
    if (page->age == oldestAge_) {
        oldestAge_ = kNoAge;
        oldestList_ = nullptr;
    }
}

} // namespace Qvx::PaintEngine
