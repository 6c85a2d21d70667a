/*
 * Turns a plain AABB tree into one that keeps internal nodes only, each naming its two children by
 * a word. The build checks the source, numbers its internal nodes, allocates exactly that many and
 * fills them. Numbering has to finish first, since a child word needs the child's new index. A
 * failed build leaves an empty tree.
 */
#include "engines/collision/src/AABBNoLeafTree.h"

#include <algorithm>
#include <cstdlib>
#include <sys/mman.h>

namespace Opcode {

namespace {

constexpr std::size_t hugePage = std::size_t(2) << 20;

AABBNoLeafNode* allocateNodes(std::size_t count)
{
    return static_cast<AABBNoLeafNode*>(allocateTreeMemory(count * sizeof(AABBNoLeafNode)));
}

} // namespace

void* allocateTreeMemory(std::size_t bytes)
{
    void* memory = nullptr;
    if (bytes < hugePage)
        return posix_memalign(&memory, 64, bytes) == 0 ? memory : nullptr;
    // Whole pages, so the advice below covers no neighbour's memory: 3 MiB becomes 4 MiB.
    const std::size_t rounded = (bytes + hugePage - 1) / hugePage * hugePage;
    if (posix_memalign(&memory, hugePage, rounded) != 0)
        return nullptr;
    madvise(memory, rounded, MADV_HUGEPAGE); // a hint: without it the tree works the same
    return memory;
}

void AABBNoLeafTree::Release::operator()(AABBNoLeafNode* nodes) const
{
    std::free(nodes);
}

bool AABBNoLeafTree::build(const AABBTree& source, const ParallelFor& parallel)
{
    nodes_.reset();
    count_ = 0;
    const AABBTreeNode* root = source.root();
    if (!root || root->isLeaf())
        return false;
    // Every source leaf must hold exactly one triangle.
    const std::uint32_t sourceCount = source.nodeCount();
    for (std::uint32_t i = 0; i < sourceCount; ++i) {
        const AABBTreeNode* n = source.node(i);
        // A child word has room for one triangle index and no count.
        if (n->isLeaf() && n->primitiveCount != 1)
            return false;
    }

    // Internal source nodes become nodes here in depth-first order, positive child first, so a walk down the
    // positive side reads consecutive nodes.
    std::vector<std::uint32_t> newIndex(sourceCount, 0);
    std::uint32_t next = 0;
    std::vector<std::uint32_t> stack { 0 };
    while (!stack.empty()) {
        const std::uint32_t i = stack.back();
        stack.pop_back();
        const AABBTreeNode* n = source.node(i);
        if (n->isLeaf())
            continue;
        newIndex[i] = next++;
        // The stack is last in, first out, so the positive child, pushed last, gets the next
        // number and its whole subtree is numbered before the negative side.
        stack.push_back(n->negativeChild());
        stack.push_back(n->positiveChild());
    }
    nodes_.reset(allocateNodes(next));
    if (!nodes_)
        return false;
    count_ = next;
    const std::uint32_t* primitives = source.primitives();
    // Triangle 5 becomes 11 and node 5 becomes 10. Widening to 64 bits before the shift keeps the
    // top bit of the index.
    auto word = [&](std::uint32_t child) -> std::uint64_t {
        const AABBTreeNode* n = source.node(child);
        if (n->isLeaf())
            return (std::uint64_t(primitives[n->firstPrimitive]) << 1) | 1u;
        return std::uint64_t(newIndex[child]) << 1;
    };
    // Each node is written once, from its own source node: parts of the array fill on several threads.
    constexpr std::uint32_t parts = 16;
    // Rounded up so the parts cover every node: 65537 nodes give chunks of 4097, and the last part
    // stops at the count.
    const std::uint32_t chunk = (sourceCount + parts - 1) / parts;
    runJobs(sourceCount >= (1u << 16) ? parallel : ParallelFor(), parts, [&](std::uint32_t part) {
        const std::uint32_t end = std::min(sourceCount, (part + 1) * chunk);
        for (std::uint32_t i = part * chunk; i < end; ++i) {
            const AABBTreeNode* n = source.node(i);
            if (n->isLeaf())
                continue;
            AABBNoLeafNode& out = nodes_[newIndex[i]];
            for (int axis = 0; axis < 3; ++axis) {
                out.center[axis] = n->center[axis];
                out.extents[axis] = n->extents[axis];
            }
            // The memory comes uninitialised, so the padding is written too.
            out.center[3] = 0.f;
            out.extents[3] = 0.f;
            out.positiveWord = word(n->positiveChild());
            out.negativeWord = word(n->negativeChild());
        }
    });
    return true;
}

} // namespace Opcode
