/*
 * Holds stamp pages borrowed from a pool, in the order they were appended. The list registers with
 * its pool for as long as both live, and each page points back to its list while it is in it.
 */
#include "paintengine/src/EngineStampPageList.h"

#include "paintengine/src/EngineStampPagePool.h"

#include <cstdlib>

namespace Qvx::PaintEngine {

EngineStampPageList::EngineStampPageList(EngineStampPagePool* pool)
    : pool_(pool)
{
    if (pool_)
        pool_->registerList(this);
}

EngineStampPageList::~EngineStampPageList()
{
    clear();
    if (pool_)
        pool_->unregisterList(this);
}

EngineStampPage* EngineStampPageList::appendPage()
{
    EngineStampPage* page = pool_->acquire();
    page->list = this;
    pages_.push_back(*page);
    return page;
}

void EngineStampPageList::touch(EngineStampPage* page)
{
    pool_->touch(page);
}

void EngineStampPageList::clear()
{
    // A page leaves the list before it is released or freed, because its memory must not be
    // touched afterwards.
    while (!pages_.empty()) {
        EngineStampPage* page = &pages_.front();
        pages_.pop_front();
        page->list = nullptr;
        if (pool_)
            pool_->release(page);
        else {
            // The pool went first: nobody recycles the block any more.
            page->~EngineStampPage();
            std::free(page);
        }
    }
}

void EngineStampPageList::onPageEvicted(const EngineStampPage&) { }

// The list must not be empty. The page is already unlinked and its stamps counted as dropped when
// onPageEvicted runs; the caller then has the page.
EngineStampPage* EngineStampPageList::takeFront()
{
    EngineStampPage* page = &pages_.front();
    pages_.pop_front();
    page->list = nullptr;
    droppedStamps_ += page->stampCount;
    onPageEvicted(*page);
    return page;
}

// From here on clear() frees the pages itself; appendPage and touch still need a pool and must not
// be called.
void EngineStampPageList::detachFromPool()
{
    pool_ = nullptr;
}

} // namespace Qvx::PaintEngine
