#include "engines/collision/src/AABBTree.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Opcode {

namespace {

// A triangle during the build: its centroid and index, moved as one so partitions stream through memory.
struct Item
{
    float centroid[3];
    std::uint32_t index;
};

struct Bounds
{
    float min[3];
    float max[3];
};

constexpr float huge = std::numeric_limits<float>::max();

} // namespace

void runJobs(const ParallelFor& parallel, std::uint32_t count, const std::function<void(std::uint32_t)>& job)
{
    if (parallel && count > 1) {
        parallel(count, job);
        return;
    }
    for (std::uint32_t i = 0; i < count; ++i)
        job(i);
}

namespace {

// Below this many triangles a build runs on its own thread: handing out parts would cost more than it saves.
constexpr std::uint32_t parallelFrom = 1u << 16;
// The top of the tree is split here until every part holds at most 1/parts of the triangles.
constexpr std::uint32_t parts = 16;

} // namespace

bool AABBTree::build(const MeshInterface& mesh, std::uint32_t primitivesPerLeaf, const ParallelFor& parallel)
{
    nodes_.clear();
    primitives_.clear();
    if (primitivesPerLeaf == 0 || !mesh.isValid())
        return false;

    const std::uint32_t count = mesh.triangleCount();
    // With one triangle a leaf, a node of n triangles heads exactly 2n - 1 nodes, so the parts below the top
    // get their places in the node array before they are split.
    const bool inParts = parallel && primitivesPerLeaf == 1 && count >= parallelFrom;
    const std::uint32_t chunk = (count + parts - 1) / parts;
    std::vector<Item, UninitialisedAllocator<Item>> items(count);
    runJobs(inParts ? parallel : ParallelFor(), parts, [&](std::uint32_t job) {
        const std::uint32_t end = std::min(count, (job + 1) * chunk);
        for (std::uint32_t i = job * chunk; i < end; ++i) {
            const VertexPointers v = mesh.triangle(i);
            for (int axis = 0; axis < 3; ++axis)
                items[i].centroid[axis]
                    = ((&v.vertex[0]->x)[axis] + (&v.vertex[1]->x)[axis] + (&v.vertex[2]->x)[axis]) / 3.f;
            items[i].index = i;
        }
    });

    // Top down: each node splits its items along the longest axis of their centroids; the two children are
    // appended side by side. Children always come after their parent. A node's split reads and reorders only
    // its own items, so the parts may be split in any order, with the same result.
    auto split = [&](std::uint32_t first, std::uint32_t size) {
        Bounds centroids { { huge, huge, huge }, { -huge, -huge, -huge } };
        for (std::uint32_t k = first; k < first + size; ++k) {
            for (int axis = 0; axis < 3; ++axis) {
                centroids.min[axis] = std::min(centroids.min[axis], items[k].centroid[axis]);
                centroids.max[axis] = std::max(centroids.max[axis], items[k].centroid[axis]);
            }
        }
        int axis = 0;
        for (int a = 1; a < 3; ++a) {
            if (centroids.max[a] - centroids.min[a] > centroids.max[axis] - centroids.min[axis])
                axis = a;
        }
        // The middle of the centroids, one pass; the median when that leaves one side nearly empty, so the
        // depth stays logarithmic whatever the distribution.
        Item* begin = items.data() + first;
        const float middle = (centroids.min[axis] + centroids.max[axis]) * 0.5f;
        std::uint32_t half = std::uint32_t(std::partition(begin, begin + size, [axis, middle](const Item& a) {
            return a.centroid[axis] < middle;
        }) - begin);
        if (half == 0 || half == size || half < size / 8 || half > size - size / 8) {
            half = size / 2;
            std::nth_element(begin, begin + half, begin + size,
                [axis](const Item& a, const Item& b) { return a.centroid[axis] < b.centroid[axis]; });
        }
        return half;
    };
    const std::uint32_t partLimit = inParts ? chunk : std::numeric_limits<std::uint32_t>::max();
    std::vector<std::uint32_t> partRoots;
    nodes_.reserve(primitivesPerLeaf == 1 ? std::size_t(count) * 2 - 1 : std::size_t(count));
    nodes_.push_back(AABBTreeNode { { 0, 0, 0 }, { 0, 0, 0 }, 0, 0, count });
    for (std::size_t index = 0; index < nodes_.size(); ++index) {
        const std::uint32_t first = nodes_[index].firstPrimitive;
        const std::uint32_t size = nodes_[index].primitiveCount;
        if (size <= primitivesPerLeaf)
            continue;
        if (size <= partLimit) {
            partRoots.push_back(std::uint32_t(index));
            continue;
        }
        const std::uint32_t half = split(first, size);
        nodes_[index].childWord = std::uint32_t(nodes_.size()) << 1;
        nodes_.push_back(AABBTreeNode { { 0, 0, 0 }, { 0, 0, 0 }, 0, first, half });
        nodes_.push_back(AABBTreeNode { { 0, 0, 0 }, { 0, 0, 0 }, 0, first + half, size - half });
    }
    const std::size_t topCount = nodes_.size();
    std::vector<std::size_t> partBase(partRoots.size() + 1, topCount);
    for (std::size_t p = 0; p < partRoots.size(); ++p)
        partBase[p + 1] = partBase[p] + 2 * std::size_t(nodes_[partRoots[p]].primitiveCount) - 2;
    nodes_.resize(partBase.back());

    // Bottom up: leaves from their triangles, nodes from their children.
    std::vector<Bounds, UninitialisedAllocator<Bounds>> bounds(nodes_.size());
    auto finish = [&](std::size_t index) {
        AABBTreeNode& node = nodes_[index];
        Bounds& b = bounds[index];
        if (node.isLeaf()) {
            b = Bounds { { huge, huge, huge }, { -huge, -huge, -huge } };
            for (std::uint32_t k = node.firstPrimitive; k < node.firstPrimitive + node.primitiveCount; ++k) {
                const VertexPointers v = mesh.triangle(items[k].index);
                for (const Point* corner : v.vertex) {
                    for (int axis = 0; axis < 3; ++axis) {
                        b.min[axis] = std::min(b.min[axis], (&corner->x)[axis]);
                        b.max[axis] = std::max(b.max[axis], (&corner->x)[axis]);
                    }
                }
            }
        } else {
            const Bounds& p = bounds[node.positiveChild()];
            const Bounds& n = bounds[node.negativeChild()];
            for (int axis = 0; axis < 3; ++axis) {
                b.min[axis] = std::min(p.min[axis], n.min[axis]);
                b.max[axis] = std::max(p.max[axis], n.max[axis]);
            }
        }
        for (int axis = 0; axis < 3; ++axis) {
            const float center = (b.max[axis] + b.min[axis]) * 0.5f;
            // Rounded centre and half extent must still hold the box's faces: |x - centre| <= extent for every
            // x of the box in float arithmetic, also after the traversals' own roundings. A relative pad of a
            // few ulps (and a tiny absolute one for flat boxes) keeps every test conservative.
            const float half = std::max(b.max[axis] - center, center - b.min[axis]);
            node.center[axis] = center;
            node.extents[axis] = half + (std::abs(half) + std::abs(center)) * 4e-7f + 1e-30f;
        }
    };

    // Each part: split breadth first into its own places, then its boxes bottom up, its root last.
    runJobs(parallel, std::uint32_t(partRoots.size()), [&](std::uint32_t p) {
        const std::size_t base = partBase[p];
        std::size_t next = base;
        auto splitNode = [&](std::size_t index) {
            const std::uint32_t first = nodes_[index].firstPrimitive;
            const std::uint32_t size = nodes_[index].primitiveCount;
            nodes_[index].childWord = 0;
            if (size <= 1)
                return;
            const std::uint32_t half = split(first, size);
            nodes_[index].childWord = std::uint32_t(next) << 1;
            nodes_[next] = AABBTreeNode { { 0, 0, 0 }, { 0, 0, 0 }, 0, first, half };
            nodes_[next + 1] = AABBTreeNode { { 0, 0, 0 }, { 0, 0, 0 }, 0, first + half, size - half };
            next += 2;
        };
        splitNode(partRoots[p]);
        for (std::size_t index = base; index < next; ++index)
            splitNode(index);
        for (std::size_t index = next; index-- > base;)
            finish(index);
        finish(partRoots[p]);
    });
    // The top, whose parts are done.
    std::vector<bool> done(topCount, false);
    for (const std::uint32_t root : partRoots)
        done[root] = true;
    for (std::size_t index = topCount; index-- > 0;) {
        if (!done[index])
            finish(index);
    }

    primitives_.resize(count);
    for (std::uint32_t i = 0; i < count; ++i)
        primitives_[i] = items[i].index;
    return true;
}

std::size_t AABBTree::memoryBytes() const
{
    return nodes_.capacity() * sizeof(AABBTreeNode) + primitives_.capacity() * sizeof(std::uint32_t);
}

std::uint32_t AABBTree::depth() const
{
    if (nodes_.empty())
        return 0;
    std::vector<std::uint32_t> level(nodes_.size(), 1);
    std::uint32_t deepest = 1;
    for (std::size_t i = 0; i < nodes_.size(); ++i) {
        deepest = std::max(deepest, level[i]);
        if (!nodes_[i].isLeaf()) {
            level[nodes_[i].positiveChild()] = level[i] + 1;
            level[nodes_[i].negativeChild()] = level[i] + 1;
        }
    }
    return deepest;
}

} // namespace Opcode
