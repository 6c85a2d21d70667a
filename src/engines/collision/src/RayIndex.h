#pragma once

#include "engines/collision/src/AABBNoLeafTree.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace Opcode {

// A four-wide copy of a no-leaf tree for ray casts: a node holds, side by side, the boxes of four nodes of
// the tree below it (a triangle stands in the box of the node holding it), so that one set of slab tests
// answers for four boxes and a cast reads far fewer nodes, each one contiguous.
//
// The boxes are the tree's own centres and extents, so each slab test computes the very numbers the
// binary walk computes: a box is entered exactly where the walk would enter it.
class RayIndex
{
public:
    struct alignas(16) Node
    {
        float center[3][4]; // per axis, per slot
        float extents[3][4];
        // Per slot: (triangle << 1) | 1, or the index of a node shifted left by one. An unused slot has its
        // centre at +infinity and no extent: every slab test misses it.
        std::uint32_t word[4];
    };

    // Builds over a tree of two or more triangles; false (and an empty index) otherwise, or when the copy
    // would be too deep for a cast's fixed stack, or out of memory.
    bool build(const AABBNoLeafTree& tree);

    RayIndex() = default;
    RayIndex(RayIndex&&) noexcept = default;
    RayIndex& operator=(RayIndex&&) noexcept = default;

    bool empty() const { return count_ == 0; }
    const Node& node(std::uint32_t index) const { return nodes_[index]; }
    std::size_t memoryBytes() const { return std::size_t(count_) * sizeof(Node); }

    // Entries of a cast's stack: three siblings wait per level at most.
    static constexpr std::uint32_t stackSize = 192;

private:
    struct Release
    {
        void operator()(void* memory) const;
    };
    std::unique_ptr<Node[], Release> nodes_;
    std::uint32_t count_ = 0;
};

} // namespace Opcode
