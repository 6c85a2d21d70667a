#pragma once

#include "paintengine/src/strokes/EngineStampPageHead.h"
#include "paintengine/src/strokes/EngineStampPageListBase.h"

#include <boost/intrusive/list.hpp>
#include <cstdint>

namespace Qvx::PaintEngine {

class EngineBackEnd;

// The pages of one stamp item size, bounded by a byte limit. Pages are recycled through a free list before
// anything is allocated; when the pool is at its limit it takes the page that has gone longest without use
// from whichever registered page list holds it. The limit bounds what the pool holds on to: when no list has
// a page to give, a request is still served beyond it and the next trim brings the pool back.
//
// Threads: the engine thread only; nothing is locked.
class EngineStampPagePool
{
public:
    static constexpr uint64_t kNoAge = ~uint64_t(0);

    EngineStampPagePool(EngineBackEnd* backEnd, uint64_t itemBytes, uint64_t limitBytes);
    // Frees the free list and lets go of the registered lists (their pages stay theirs).
    ~EngineStampPagePool();
    EngineStampPagePool(const EngineStampPagePool&) = delete;
    EngineStampPagePool& operator=(const EngineStampPagePool&) = delete;

    // Page data size (2048 items) and block size (head included).
    uint64_t pageBytes() const { return pageBytes_; }
    uint64_t blockBytes() const { return pageBytes_ + sizeof(EngineStampPageHead); }

    void registerList(EngineStampPageListBase* list);
    void unregisterList(EngineStampPageListBase* list);

    // A page with no stamps and a fresh age, unlinked.
    EngineStampPageHead* acquire();
    // Gives an unlinked page back to the free list; the bytes in use do not change.
    void release(EngineStampPageHead* page);
    void touch(EngineStampPageHead* page);
    // The age of the page the next eviction would take, kNoAge when no list holds a page.
    uint64_t oldestAge();
    // Frees the free list, then evicts and frees pages until the bytes in use are at most `limit`. When `keep`
    // is given it is cleared first and receives the first evicted page instead of it being freed; that page is
    // the caller's and no longer counted.
    void trim(uint64_t limit, EngineStampPageHead** keep = nullptr);

    void setLimit(uint64_t limitBytes);
    uint64_t limit() const { return limit_; }
    // Page data size times the pages handed out and not freed (in lists or in the free list).
    uint64_t bytesInUse() const { return bytesInUse_; }
    uint64_t freeCount() const { return freeCount_; }
    // Blocks allocated and freed by the pool over its life.
    uint64_t allocatedBlocks() const { return allocatedBlocks_; }
    uint64_t freedBlocks() const { return freedBlocks_; }
    uint64_t ageCounter() const { return ageCounter_; }
    EngineBackEnd* backEnd() const { return backEnd_; }

private:
    using PageChain = boost::intrusive::list<EngineStampPageHead, boost::intrusive::constant_time_size<false>>;
    using ListChain = boost::intrusive::list<EngineStampPageListBase, boost::intrusive::constant_time_size<false>>;

    EngineStampPageHead* evictOne();
    EngineStampPageHead* allocateBlock();
    void freeBlock(EngineStampPageHead* page);
    void forgetIfOldest(const EngineStampPageHead* page);

    EngineBackEnd* backEnd_;
    uint64_t pageBytes_;
    uint64_t limit_;
    uint64_t bytesInUse_ = 0;
    uint64_t freeCount_ = 0;
    PageChain freePages_;
    ListChain lists_;
    uint64_t oldestAge_ = kNoAge;
    EngineStampPageListBase* oldestList_ = nullptr;
    uint64_t ageCounter_ = 0;
    uint64_t allocatedBlocks_ = 0;
    uint64_t freedBlocks_ = 0;
};

} // namespace Qvx::PaintEngine
