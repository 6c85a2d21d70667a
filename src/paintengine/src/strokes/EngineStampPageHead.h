#pragma once

#include <boost/intrusive/list_hook.hpp>
#include <cstddef>
#include <cstdint>

namespace Qvx::PaintEngine {

class EngineStampPageListBase;

// Stamps per page, and the item sizes of the two page kinds: stamps placed on the mesh and stamps placed in
// UV space.
constexpr uint64_t kStampsPerPage = 2048;
constexpr uint64_t kStampItem3DBytes = 80;
constexpr uint64_t kStampItemUVBytes = 32;

// The 48-byte head of one page block; the page's 2048 items follow it in the same 16-byte aligned block.
// The hook links the page into the list that holds it: a page list, or its pool's free list.
struct EngineStampPageHead : boost::intrusive::list_base_hook<boost::intrusive::link_mode<boost::intrusive::safe_link>>
{
    uint64_t stampCount = 0;
    // The pool's age counter when the page was last handed out or touched.
    uint64_t age = 0;
    // The page list that holds it, null in the free list or in nobody's hands.
    EngineStampPageListBase* list = nullptr;
    uint64_t reserved = 0;

    // The items, right after the head.
    void* items() { return reinterpret_cast<unsigned char*>(this) + sizeof(EngineStampPageHead); }
    const void* items() const { return reinterpret_cast<const unsigned char*>(this) + sizeof(EngineStampPageHead); }
};

static_assert(sizeof(EngineStampPageHead) == 48, "the page head is 48 bytes");
static_assert(sizeof(EngineStampPageHead) % 16 == 0, "items start on a 16-byte boundary");

} // namespace Qvx::PaintEngine
