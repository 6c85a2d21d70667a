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
    std::vector<RayIndex::Triangle> triangles;
    std::uint32_t deepest = 0;

    std::uint32_t record(std::uint32_t face)
    {
        const VertexPointers v = mesh.triangle(face);
        RayIndex::Triangle t;
        t.corner0[0] = v.vertex[0]->x;
        t.corner0[1] = v.vertex[0]->y;
        t.corner0[2] = v.vertex[0]->z;
        for (int k = 1; k < 3; ++k) {
            float* edge = k == 1 ? t.edge1 : t.edge2;
            edge[0] = v.vertex[k]->x - v.vertex[0]->x;
            edge[1] = v.vertex[k]->y - v.vertex[0]->y;
            edge[2] = v.vertex[k]->z - v.vertex[0]->z;
        }
        t.face = face;
        triangles.push_back(t);
        return std::uint32_t(triangles.size() - 1);
    }

    // A triangle's slot takes the triangle's own box where that is smaller than its node's, padded as the
    // tree pads its boxes so that every hit on the triangle still enters it.
    void tighten(RayIndex::Node& wide, std::uint32_t slot, std::uint32_t face) const
    {
        const VertexPointers v = mesh.triangle(face);
        for (int axis = 0; axis < 3; ++axis) {
            const float a = (&v.vertex[0]->x)[axis], b = (&v.vertex[1]->x)[axis], c = (&v.vertex[2]->x)[axis];
            const float lo = std::min({ a, b, c }), hi = std::max({ a, b, c });
            const float center = (hi + lo) * 0.5f;
            const float half = std::max(hi - center, center - lo);
            const float extent = half + (std::abs(half) + std::abs(center)) * 4e-7f + 1e-30f;
            wide.low[axis][slot] = std::max(wide.low[axis][slot], center - extent);
            wide.high[axis][slot] = std::min(wide.high[axis][slot], center + extent);
        }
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
        for (std::uint32_t s = 0; s < count; ++s) {
            words[s] = (slots[s].word & 1u) ? (record(std::uint32_t(slots[s].word >> 1)) << 1) | 1u
                                            : make(std::uint32_t(slots[s].word >> 1), level + 1) << 1;
        }
        RayIndex::Node& wide = nodes[place];
        for (std::uint32_t s = 0; s < 4; ++s) {
            for (int axis = 0; axis < 3; ++axis) {
                const float infinity = std::numeric_limits<float>::infinity();
                wide.low[axis][s] = s < count ? slots[s].box->center[axis] - slots[s].box->extents[axis] : infinity;
                wide.high[axis][s] = s < count ? slots[s].box->center[axis] + slots[s].box->extents[axis] : infinity;
            }
            if (s < count && (words[s] & 1u))
                tighten(wide, s, triangles[words[s] >> 1].face);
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
    Builder builder { tree, mesh, {}, {}, 0 };
    builder.nodes.reserve(tree.nodeCount() / 3 + 1);
    builder.triangles.reserve(tree.nodeCount() + 1);
    builder.make(0, 1);
    if (3 * builder.deepest + 4 > stackSize)
        return false;
    const std::size_t count = builder.nodes.size();
    nodes_.reset(static_cast<Node*>(allocateTreeMemory(count * sizeof(Node))));
    if (!nodes_)
        return false;
    std::memcpy(static_cast<void*>(nodes_.get()), builder.nodes.data(), count * sizeof(Node));
    const std::size_t triangleCount = builder.triangles.size();
    triangles_.reset(static_cast<Triangle*>(allocateTreeMemory(triangleCount * sizeof(Triangle))));
    if (!triangles_) {
        nodes_.reset();
        return false;
    }
    std::memcpy(static_cast<void*>(triangles_.get()), builder.triangles.data(), triangleCount * sizeof(Triangle));
    count_ = std::uint32_t(count);
    triangleCount_ = std::uint32_t(triangleCount);
    return true;
}

} // namespace Opcode
