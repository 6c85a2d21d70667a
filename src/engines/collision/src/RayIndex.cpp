#include "engines/collision/src/RayIndex.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

namespace Opcode {

void RayIndex::Release::operator()(void* memory) const
{
    std::free(memory);
}

namespace {

struct Slot
{
    const AABBNoLeafNode* box; // the node whose box stands for the slot
    std::uint64_t word;
};

struct Builder
{
    const AABBNoLeafTree& tree;
    const MeshInterface& mesh;
    std::vector<RayIndex::Node> nodes;
    RayIndex::Triangle* triangles; // room for every triangle of the tree, filled in the order met
    std::uint32_t triangleCount = 0;
    std::uint32_t triangleRoom = 0;
    std::uint32_t deepest = 0;

    // Copies a triangle next to the nodes and gives its own box, padded as the tree pads its boxes so that
    // every hit on the triangle still enters it: its slot takes that box where smaller than its node's.
    std::uint32_t record(std::uint32_t face, float low[3], float high[3])
    {
        const VertexPointers v = mesh.triangle(face);
        // A tree that is not a no-leaf tree of its triangles: counted, not written; the build then fails.
        RayIndex::Triangle scratch;
        RayIndex::Triangle& t = triangleCount < triangleRoom ? triangles[triangleCount] : scratch;
        for (int axis = 0; axis < 3; ++axis) {
            const float a = (&v.vertex[0]->x)[axis], b = (&v.vertex[1]->x)[axis], c = (&v.vertex[2]->x)[axis];
            t.corner0[axis] = a;
            t.edge1[axis] = b - a;
            t.edge2[axis] = c - a;
            const float lo = std::min({ a, b, c }), hi = std::max({ a, b, c });
            const float center = (hi + lo) * 0.5f;
            const float half = std::max(hi - center, center - lo);
            const float extent = half + (std::abs(half) + std::abs(center)) * 4e-7f + 1e-30f;
            low[axis] = center - extent;
            high[axis] = center + extent;
        }
        t.face = face;
        return triangleCount++;
    }

    // A child of `parent`: a triangle stands in its parent's box, a node in its own.
    Slot childSlot(const AABBNoLeafNode& parent, std::uint64_t word) const
    {
        return Slot { (word & 1u) ? &parent : &tree.node(std::uint32_t(word >> 1)), word };
    }

    // Makes the wide node of binary node `index` and, below it, those of the nodes in its slots; returns its
    // place. An opened slot's children take its place, positive side first.
    std::uint32_t make(std::uint32_t index, std::uint32_t level)
    {
        deepest = std::max(deepest, level);
        const std::uint32_t place = std::uint32_t(nodes.size());
        nodes.emplace_back();
        // Open the slot of largest box surface until four are filled or only triangles are left: every node
        // then has four slots but near the leaves, and the index has about a third as many nodes as there
        // are triangles.
        Slot slots[4] = { childSlot(tree.node(index), tree.node(index).positiveWord),
            childSlot(tree.node(index), tree.node(index).negativeWord) };
        std::uint32_t count = 2;
        while (count < 4) {
            int widest = -1;
            float widestArea = -1.f;
            for (std::uint32_t s = 0; s < count; ++s) {
                if (slots[s].word & 1u)
                    continue;
                const float* e = slots[s].box->extents;
                const float area = e[0] * e[1] + e[1] * e[2] + e[2] * e[0];
                if (area > widestArea) {
                    widest = int(s);
                    widestArea = area;
                }
            }
            if (widest < 0)
                break;
            const AABBNoLeafNode& opened = *slots[widest].box;
            for (std::uint32_t s = count; s > std::uint32_t(widest) + 1; --s)
                slots[s] = slots[s - 1];
            slots[widest] = childSlot(opened, opened.positiveWord);
            slots[widest + 1] = childSlot(opened, opened.negativeWord);
            ++count;
        }
        std::uint32_t words[4] = {};
        float low[4][3], high[4][3];
        for (std::uint32_t s = 0; s < count; ++s) {
            words[s] = (slots[s].word & 1u) ? (record(std::uint32_t(slots[s].word >> 1), low[s], high[s]) << 1) | 1u
                                            : make(std::uint32_t(slots[s].word >> 1), level + 1) << 1;
        }
        RayIndex::Node& wide = nodes[place]; // after the recursion, which grows `nodes`
        for (std::uint32_t s = 0; s < 4; ++s) {
            for (int axis = 0; axis < 3; ++axis) {
                const float infinity = std::numeric_limits<float>::infinity();
                wide.low[axis][s] = s < count ? slots[s].box->center[axis] - slots[s].box->extents[axis] : infinity;
                wide.high[axis][s] = s < count ? slots[s].box->center[axis] + slots[s].box->extents[axis] : infinity;
                if (s < count && (words[s] & 1u)) {
                    wide.low[axis][s] = std::max(wide.low[axis][s], low[s][axis]);
                    wide.high[axis][s] = std::min(wide.high[axis][s], high[s][axis]);
                }
            }
            wide.word[s] = words[s];
        }
        return place;
    }
};

} // namespace

bool RayIndex::build(const AABBNoLeafTree& tree, const MeshInterface& mesh)
{
    *this = RayIndex();
    if (tree.empty())
        return false;
    // A no-leaf tree holds one triangle more than it has nodes; they are copied straight into their array.
    const std::size_t triangleCount = std::size_t(tree.nodeCount()) + 1;
    std::unique_ptr<Triangle[], Release> triangles(
        static_cast<Triangle*>(allocateTreeMemory(triangleCount * sizeof(Triangle))));
    if (!triangles)
        return false;
    Builder builder { tree, mesh, {}, triangles.get(), 0, std::uint32_t(triangleCount), 0 };
    builder.nodes.reserve(tree.nodeCount() / 3 + 1);
    builder.make(0, 1);
    if (3 * builder.deepest + 4 > stackSize || builder.triangleCount != triangleCount)
        return false;
    const std::size_t count = builder.nodes.size();
    nodes_.reset(static_cast<Node*>(allocateTreeMemory(count * sizeof(Node))));
    if (!nodes_)
        return false;
    std::memcpy(static_cast<void*>(nodes_.get()), builder.nodes.data(), count * sizeof(Node));
    triangles_ = std::move(triangles);
    count_ = std::uint32_t(count);
    triangleCount_ = std::uint32_t(triangleCount);
    return true;
}

} // namespace Opcode
