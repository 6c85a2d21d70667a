#pragma once

#include "paintengine/src/strokes/EngineStampPageHead.h"

#include <cstdint>

namespace Qvx::PaintEngine {

// A stamp page seen with its item type: the pool's page head with room for 2048 items of T right after it.
// Pages are made by the pool of T's size; this type adds no state, only the typed view.
template <typename T> struct EngineStampPage : EngineStampPageHead
{
    using Item = T;
    static constexpr uint64_t kCapacity = kStampsPerPage;
    static constexpr uint64_t kPageBytes = kStampsPerPage * sizeof(T);

    T* items() { return static_cast<T*>(EngineStampPageHead::items()); }
    const T* items() const { return static_cast<const T*>(EngineStampPageHead::items()); }
    uint64_t count() const { return stampCount; }
    bool isFull() const { return stampCount == kCapacity; }
    // The free span: from item `count` to the end of the page.
    T* freeBegin() { return items() + stampCount; }
    T* itemsEnd() { return items() + kCapacity; }
    void addCount(uint64_t n) { stampCount += n; }

    static EngineStampPage* from(EngineStampPageHead* head) { return static_cast<EngineStampPage*>(head); }
    static const EngineStampPage* from(const EngineStampPageHead* head)
    {
        return static_cast<const EngineStampPage*>(head);
    }
};

static_assert(sizeof(EngineStampPage<uint64_t>) == sizeof(EngineStampPageHead), "the typed page adds no state");

} // namespace Qvx::PaintEngine
