/*
 * Moves pages between a list and its pool: new pages go on at the back, while clear and the pool's
 * eviction take them from the front. A page's list pointer is set while it is linked here and
 * nulled when it leaves. A list may outlive its pool; pool_ is then null and clear frees the
 * blocks itself.
 */
#include "paintengine/src/strokes/EngineStampPageListBase.h"

#include "paintengine/src/strokes/EngineStampPagePool.h"

#include <cstdlib>

namespace Qvx::PaintEngine {

EngineStampPageListBase::EngineStampPageListBase(EngineStampPagePool* pool)
    : pool_(pool)
{
    if (pool_)
        pool_->registerList(this);
}

EngineStampPageListBase::~EngineStampPageListBase()
{
    clear();
    if (pool_)
        pool_->unregisterList(this);
}

EngineStampPageHead* EngineStampPageListBase::appendPage()
{
    EngineStampPageHead* page = pool_->acquire();
    page->list = this;
    pages_.push_back(*page);
    return page;
}

void EngineStampPageListBase::touch(EngineStampPageHead* page)
{
    pool_->touch(page);
}

void EngineStampPageListBase::clear()
{
    while (!pages_.empty()) {
        EngineStampPageHead* page = &pages_.front();
        pages_.pop_front();
        page->list = nullptr;
        if (pool_)
            pool_->release(page);
        else {
            // The pool went first: nobody recycles the block any more.
            page->~EngineStampPageHead();
            std::free(page);
        }
    }
}

void EngineStampPageListBase::onPageEvicted(const EngineStampPageHead&) { }

EngineStampPageHead* EngineStampPageListBase::takeFront()
{
    EngineStampPageHead* page = &pages_.front();
    pages_.pop_front();
    page->list = nullptr;
    droppedStamps_ += page->stampCount;
    // Runs after the unlinking, so an override that tests empty() sees the list as it is without
    // this page.
    onPageEvicted(*page);
    return page;
}

void EngineStampPageListBase::detachFromPool()
{
    pool_ = nullptr;
}

} // namespace Qvx::PaintEngine
