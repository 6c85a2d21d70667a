#pragma once

#include "engines/collision/src/MeshInterface.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace Opcode {

// Runs job(0) ... job(count - 1), perhaps several at once on other threads, and returns when all have
// finished (rethrowing what a job threw). Builds given none run their parts one after the other.
using ParallelFor = std::function<void(std::uint32_t count, const std::function<void(std::uint32_t)>& job)>;

// Runs the jobs through `parallel`, or here one after the other without it.
void runJobs(const ParallelFor& parallel, std::uint32_t count, const std::function<void(std::uint32_t)>& job);

// Leaves trivial elements uninitialised on resize: the builds write every element they keep, and big arrays
// then cost no serial zeroing pass.
template <typename T> struct UninitialisedAllocator : std::allocator<T>
{
    template <typename U> struct rebind
    {
        using other = UninitialisedAllocator<U>;
    };
    UninitialisedAllocator() = default;
    template <typename U> UninitialisedAllocator(const UninitialisedAllocator<U>&) noexcept { }
    template <typename U> void construct(U* p) noexcept { ::new (static_cast<void*>(p)) U; }
    template <typename U, typename... Args> void construct(U* p, Args&&... args)
    {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

// A node of the plain AABB tree: box as centre and half extents, the child word and the node's primitives.
// The two children of a node sit next to each other; the child word is the index of the first one shifted
// left by one, and a word below 2 marks a leaf. Every node lists the primitives under it (a contiguous range
// of the tree's primitive array).
struct AABBTreeNode
{
    float center[3];
    float extents[3];
    std::uint32_t childWord;
    std::uint32_t firstPrimitive;
    std::uint32_t primitiveCount;

    bool isLeaf() const { return childWord < 2; }
    std::uint32_t positiveChild() const { return childWord >> 1; }
    std::uint32_t negativeChild() const { return (childWord >> 1) + 1; }
};

// A top-down AABB tree over the triangles of a mesh: each node splits its triangles at the middle of their
// centroids along the longest axis (at the median when the middle leaves one side nearly empty), until a node
// holds at most `primitivesPerLeaf` triangles.
class AABBTree
{
public:
    // False (and an empty tree) for an invalid mesh or a limit of 0. With `parallel`, subtrees of one
    // triangle a leaf are split on several threads; the tree has the same shape, boxes and triangle order.
    bool build(const MeshInterface& mesh, std::uint32_t primitivesPerLeaf, const ParallelFor& parallel = {});

    bool empty() const { return nodes_.empty(); }
    const AABBTreeNode* root() const { return nodes_.empty() ? nullptr : &nodes_[0]; }
    const AABBTreeNode* node(std::uint32_t index) const { return &nodes_[index]; }
    std::uint32_t nodeCount() const { return static_cast<std::uint32_t>(nodes_.size()); }
    const std::uint32_t* primitives() const { return primitives_.data(); }
    std::size_t memoryBytes() const;

    // Deepest level (the root is level 1).
    std::uint32_t depth() const;

private:
    std::vector<AABBTreeNode, UninitialisedAllocator<AABBTreeNode>> nodes_;
    std::vector<std::uint32_t> primitives_;
};

} // namespace Opcode
