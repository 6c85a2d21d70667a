#pragma once

#include "paintengine/src/strokes/EngineStampPageHead.h"

#include <boost/intrusive/list.hpp>
#include <cstdint>

namespace Qvx::PaintEngine {

class EngineStampPagePool;

// A list of stamp pages taken from one pool, oldest appended first: what an emitter stores its stamps in. It
// registers with its pool when made and gives its pages back when cleared or destroyed; the pool may take its
// first page at any time to make room, and the list then counts that page's stamps as dropped so that its
// emitter knows to emit them again.
//
// Threads: the engine thread only, like its pool.
class EngineStampPageListBase
    : public boost::intrusive::list_base_hook<boost::intrusive::link_mode<boost::intrusive::auto_unlink>>
{
public:
    using Pages = boost::intrusive::list<EngineStampPageHead, boost::intrusive::constant_time_size<true>>;

    explicit EngineStampPageListBase(EngineStampPagePool* pool);
    virtual ~EngineStampPageListBase();
    EngineStampPageListBase(const EngineStampPageListBase&) = delete;
    EngineStampPageListBase& operator=(const EngineStampPageListBase&) = delete;

    EngineStampPagePool* pool() const { return pool_; }

    // Takes a fresh page from the pool and appends it; the page may come from this very list's front.
    EngineStampPageHead* appendPage();
    // Reads a page: gives it a fresh age so that it is evicted later.
    void touch(EngineStampPageHead* page);
    // Gives every page back to the pool's free list.
    void clear();

    const Pages& pages() const { return pages_; }
    bool empty() const { return pages_.empty(); }
    uint64_t pageCount() const { return pages_.size(); }
    // Stamps of the pages the pool took from the front of this list.
    uint64_t droppedStamps() const { return droppedStamps_; }

protected:
    // Called after the pool took `page` from the front; its stamps are already counted as dropped.
    virtual void onPageEvicted(const EngineStampPageHead& page);

private:
    friend class EngineStampPagePool;

    // The pool's hands on the list.
    EngineStampPageHead* takeFront();
    void detachFromPool();

    EngineStampPagePool* pool_;
    Pages pages_;
    uint64_t droppedStamps_ = 0;
};

} // namespace Qvx::PaintEngine
