#pragma once

#include "engines/collision/src/AABBTree.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace Opcode {

// Memory for a tree's nodes, aligned to a cache line, and on huge pages where the system offers them for
// large trees: a query reads one node per level at scattered places, and each small page costs a
// translation miss of its own. Freed with std::free; null when out of memory.
void* allocateTreeMemory(std::size_t bytes);

// A node of the no-leaf tree: centre and half extents (x, y, z, each padded to four floats), then the positive
// and negative child words. A word with bit 0 set is a leaf holding triangle (word >> 1); otherwise it is the
// index of a child node shifted left by one. A tree over N triangles has N - 1 nodes; node 0 is the root.
struct AABBNoLeafNode
{
    float center[4];
    float extents[4];
    std::uint64_t positiveWord;
    std::uint64_t negativeWord;

    bool positiveIsLeaf() const { return positiveWord & 1u; }
    bool negativeIsLeaf() const { return negativeWord & 1u; }
    std::uint32_t positivePrimitive() const { return std::uint32_t(positiveWord >> 1); }
    std::uint32_t negativePrimitive() const { return std::uint32_t(negativeWord >> 1); }
    std::uint32_t positiveChild() const { return std::uint32_t(positiveWord >> 1); }
    std::uint32_t negativeChild() const { return std::uint32_t(negativeWord >> 1); }
};

class AABBNoLeafTree
{
public:
    // Converts a complete tree (one triangle per leaf, two or more triangles); false otherwise.
    bool build(const AABBTree& source, const ParallelFor& parallel = {});

    AABBNoLeafTree() = default;
    AABBNoLeafTree(AABBNoLeafTree&&) noexcept = default;
    AABBNoLeafTree& operator=(AABBNoLeafTree&&) noexcept = default;

    bool empty() const { return count_ == 0; }
    const AABBNoLeafNode* nodes() const { return nodes_.get(); }
    const AABBNoLeafNode& node(std::uint32_t index) const { return nodes_[index]; }
    std::uint32_t nodeCount() const { return count_; }
    std::size_t memoryBytes() const { return std::size_t(count_) * sizeof(AABBNoLeafNode); }

    // The walk the colliders share, from node `index`: `enter(node, index)` says whether to descend into the
    // node (false prunes it, or says it was handled whole); leaves go to `leaf(triangle)`. The positive child is
    // walked recursively, the negative one in the same loop.
    template <typename Enter, typename Leaf> void walk(std::uint32_t index, Enter& enter, Leaf& leaf) const
    {
        for (;;) {
            const AABBNoLeafNode& node = nodes_[index];
            if (!enter(node, index))
                return;
            if (node.positiveIsLeaf())
                leaf(node.positivePrimitive());
            else
                walk(node.positiveChild(), enter, leaf);
            if (node.negativeIsLeaf()) {
                leaf(node.negativePrimitive());
                return;
            }
            index = node.negativeChild();
        }
    }

    // Appends every triangle under the node to `out` (a callable taking a triangle index).
    template <typename Out> void dump(std::uint32_t nodeIndex, Out&& out) const
    {
        const AABBNoLeafNode& node = nodes_[nodeIndex];
        if (node.positiveIsLeaf())
            out(node.positivePrimitive());
        else
            dump(node.positiveChild(), out);
        if (node.negativeIsLeaf())
            out(node.negativePrimitive());
        else
            dump(node.negativeChild(), out);
    }

private:
    struct Release
    {
        void operator()(AABBNoLeafNode* nodes) const;
    };
    // From allocateTreeMemory.
    std::unique_ptr<AABBNoLeafNode[], Release> nodes_;
    std::uint32_t count_ = 0;
};

static_assert(sizeof(AABBNoLeafNode) == 48, "node layout: two padded float quadruples and two child words");

} // namespace Opcode
