#pragma once

// The pages of one evaluator's stamps, in order, taken from the pool of T's size. Stamp indices are relative
// to the evaluator: the list holds [first, endOfFullPages + the last page's count). The pool may take the
// front page at any time to make room; `first` then moves past its stamps, which the evaluator regenerates
// when a consumer asks for them again.
//
// Engine thread only, like its pool.

#include "paintengine/src/strokes/EngineStampPage.h"
#include "paintengine/src/strokes/EngineStampPageListBase.h"
#include "paintengine/src/strokes/EngineStampPagePool.h"

#include <cassert>
#include <cstdint>
#include <utility>

namespace Qvx::PaintEngine {

template <typename T> class EngineStampPageList : public EngineStampPageListBase
{
public:
    using Item = T;
    using Page = EngineStampPage<T>;

    explicit EngineStampPageList(EngineStampPagePool* pool)
        : EngineStampPageListBase(pool)
    {
        assert(!pool || pool->pageBytes() == Page::kPageBytes);
    }
    ~EngineStampPageList() override
    {
        clear();
        first_ = endOfFullPages_ = 0;
    }

    uint64_t first() const { return first_; }
    uint64_t endOfFullPages() const { return endOfFullPages_; }

    Page* lastPage() { return empty() ? nullptr : Page::from(const_cast<EngineStampPageHead*>(&pages().back())); }
    bool lastPageFullOrMissing() const { return empty() || pages().back().stampCount == Page::kCapacity; }

    // The last page when it has room; otherwise (full, or no page) a new page appended after it.
    Page* lastPageWithRoom()
    {
        if (!empty()) {
            Page* last = Page::from(&const_cast<EngineStampPageHead&>(pages().back()));
            if (!last->isFull())
                return last;
            // Counted before the pool is asked: it may evict this very page to make room.
            endOfFullPages_ += last->count();
        }
        return Page::from(appendPage());
    }

    // [first, end) of the stamps held.
    std::pair<uint64_t, uint64_t> range() const
    {
        return { first_, endOfFullPages_ + (empty() ? 0 : pages().back().stampCount) };
    }

    // Every page back to the pool; the list restarts at `index`.
    void reset(uint64_t index)
    {
        clear();
        first_ = endOfFullPages_ = index;
    }

protected:
    void onPageEvicted(const EngineStampPageHead& page) override
    {
        first_ += page.stampCount;
        // The last page can go too (a budget below two pages); nothing is held after it then.
        if (empty())
            endOfFullPages_ = first_;
    }

private:
    uint64_t first_ = 0;
    uint64_t endOfFullPages_ = 0;
};

// The name the stamp consumers use for an evaluator's page list.
template <typename Page> using EngineStampPageChain = EngineStampPageList<typename Page::Item>;

} // namespace Qvx::PaintEngine
