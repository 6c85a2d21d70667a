#pragma once

// Writes an evaluator's stamps into its page list for one evaluation and tells the consumer which items became
// final: a page at the moment it fills, the rest of the last page at finish. Opened at the consumer's position,
// it first re-announces what the list already holds from there on (touching those pages so that they are
// evicted later); opened before the list's first stamp, it resets the list and the evaluator regenerates from
// its first stamp, dropping `skip` stamps without writing them.
//
// Engine thread only; one writer per evaluation call.

#include "paintengine/src/strokes/EngineStampPageList.h"
#include "paintengine/src/strokes/EngineStampsConsumerInterface.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace Qvx::PaintEngine {

template <typename T> class EngineStampPageWriter
{
public:
    using Page = EngineStampPage<T>;
    using List = EngineStampPageList<T>;
    using Listener = EngineStampsConsumerInterface<Page>;

    // `index` is relative to the evaluator, like the list's range.
    EngineStampPageWriter(List& list, Listener* listener, uint64_t index)
        : list_(&list)
        , listener_(listener)
    {
        const uint64_t first = list.first();
        if (index < first) {
            list.reset(index);
            skip_ = index;
            rewindIndex_ = index;
            if (listener_)
                listener_->resetStamps();
            return;
        }
        // Positions within the held range; after the pool took every page the next page starts at `first`.
        uint64_t k = index - first;
        if (list.empty()) {
            reportFrom_ = k;
            return;
        }
        Page* last = list.lastPage();
        if (!last->isFull())
            setCurrent(last);
        // Re-announces (and touches) the held stamps of `page` from k on; k then counts on past the page.
        auto reannounce = [&](Page* page) {
            if (k < page->count()) {
                if (listener_)
                    listener_->consumeStamps(page, k, page->count());
                list.touch(page);
            }
            k -= std::min(page->count(), k);
        };
        if (index >= list.endOfFullPages()) {
            // Nothing before the last page is re-announced (a stroke that grows resumes here): skip the walk over
            // the held pages, whose length grows with the stroke. Every page but the last is full and together
            // they hold [first, endOfFullPages).
            k = index - list.endOfFullPages();
            if (!current_)
                reannounce(last);
        } else {
            for (const EngineStampPageHead& head : list.pages()) {
                Page* page = Page::from(const_cast<EngineStampPageHead*>(&head));
                if (page == current_)
                    break;
                reannounce(page);
            }
        }
        reportFrom_ = k;
    }
    ~EngineStampPageWriter() { finish(); }
    EngineStampPageWriter(const EngineStampPageWriter&) = delete;
    EngineStampPageWriter& operator=(const EngineStampPageWriter&) = delete;

    // Stamps still to be computed and dropped before the first one written.
    uint64_t& skip() { return skip_; }
    // True (and one fewer to skip) while stamps are being dropped.
    bool skipOne()
    {
        if (skip_ == 0)
            return false;
        --skip_;
        return true;
    }
    uint64_t rewindIndex() const { return rewindIndex_; }

    // The free span of the current page, taking a page first when there is none.
    std::pair<T*, T*> reserve()
    {
        if (cursor_ == end_) {
            if (!current_ && list_->lastPageFullOrMissing()) {
                EngineStampPagePool* pool = list_->pool();
                if (listener_ && pool->freeCount() == 0 && pool->bytesInUse() + pool->pageBytes() > pool->limit())
                    listener_->pageRecycling(static_cast<int64_t>(pool->oldestAge()));
            }
            setCurrent(list_->lastPageWithRoom());
        }
        return { cursor_, end_ };
    }

    // n items of the span are written.
    void advance(uint64_t n)
    {
        cursor_ += n;
        if (cursor_ != end_)
            return;
        current_->stampCount = Page::kCapacity;
        if (listener_ && reportFrom_ < Page::kCapacity)
            listener_->consumeStamps(current_, reportFrom_, Page::kCapacity);
        current_ = nullptr;
        batchStart_ = cursor_ = end_ = nullptr;
        reportFrom_ = 0;
    }

    // Counts what was written into the current page and announces it; once, later calls do nothing.
    void finish()
    {
        if (finished_)
            return;
        finished_ = true;
        if (!current_)
            return;
        if (cursor_ != end_)
            current_->addCount(static_cast<uint64_t>(cursor_ - batchStart_));
        if (listener_ && reportFrom_ < current_->count())
            listener_->consumeStamps(current_, reportFrom_, current_->count());
        current_ = nullptr;
        batchStart_ = cursor_ = end_ = nullptr;
    }

    // The names the stamp evaluators use.
    void commit(uint64_t n) { advance(n); }
    void close() { finish(); }

    Page* currentPage() const { return current_; }

private:
    void setCurrent(Page* page)
    {
        current_ = page;
        batchStart_ = cursor_ = page->freeBegin();
        end_ = page->itemsEnd();
    }

    List* list_;
    Listener* listener_;
    Page* current_ = nullptr;
    T* batchStart_ = nullptr;
    T* cursor_ = nullptr;
    T* end_ = nullptr;
    uint64_t reportFrom_ = 0;
    uint64_t skip_ = 0;
    uint64_t rewindIndex_ = 0;
    bool finished_ = false;
};

// The name the stamp consumers use for the writer.
template <typename Page> using EngineStampWriter = EngineStampPageWriter<typename Page::Item>;

} // namespace Qvx::PaintEngine
