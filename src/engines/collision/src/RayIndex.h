#pragma once

#include "engines/collision/src/AABBNoLeafTree.h"
#include "engines/collision/src/MeshInterface.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace Opcode {

// A four-wide copy of a no-leaf tree for ray casts: a node holds, side by side, the boxes of four nodes of
// the tree below it (a triangle stands in the box of the node holding it), so that one set of slab tests
// answers for four boxes and a cast reads far fewer nodes, each one contiguous.
//
// The boxes are the tree's own, their faces rounded as the binary walk rounds them, so each slab test computes
// the very numbers the walk computes: a box is entered exactly where the walk would enter it.
class RayIndex
{
public:
    struct alignas(16) Node
    {
        // Per axis, per slot: the faces of the tree's box, centre - extent and centre + extent as the binary
        // walk rounds them.
        float low[3][4];
        float high[3][4];
        // Per slot: (triangle record << 1) | 1, or the index of a node shifted left by one. An unused slot has
        // both faces at +infinity: every slab test misses it.
        std::uint32_t word[4];
    };

    // A triangle as the ray test reads it, copied next to the nodes in the order a cast meets them: the mesh's
    // own corners lie behind an index and are far apart in memory.
    struct Triangle
    {
        float corner0[3];
        float edge1[3]; // corner 1 - corner 0
        float edge2[3]; // corner 2 - corner 0
        std::uint32_t face;
    };

    // Builds over a tree of two or more triangles of `mesh`; false (and an empty index) otherwise, or when the
    // copy would be too deep for a cast's fixed stack, or out of memory.
    bool build(const AABBNoLeafTree& tree, const MeshInterface& mesh);

    RayIndex() = default;
    RayIndex(RayIndex&&) noexcept = default;
    RayIndex& operator=(RayIndex&&) noexcept = default;

    bool empty() const { return count_ == 0; }
    const Node& node(std::uint32_t index) const { return nodes_[index]; }
    const Triangle& triangle(std::uint32_t record) const { return triangles_[record]; }
    std::size_t memoryBytes() const
    {
        return std::size_t(count_) * sizeof(Node) + std::size_t(triangleCount_) * sizeof(Triangle);
    }

    // Entries of a cast's stack: three siblings wait per level at most.
    static constexpr std::uint32_t stackSize = 192;

private:
    struct Release
    {
        void operator()(void* memory) const;
    };
    std::unique_ptr<Node[], Release> nodes_;
    std::unique_ptr<Triangle[], Release> triangles_;
    std::uint32_t count_ = 0;
    std::uint32_t triangleCount_ = 0;
};

} // namespace Opcode
