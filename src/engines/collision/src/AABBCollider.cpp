/*
 * Answers box queries on a model, leaving the triangles found in the caller's cache. A query first
 * tries the cached answer. Failing that, it stores the box it will search with and walks the tree
 * from node 0. Nodes off the box are pruned, nodes within it are reported whole, and the rest lead
 * to leaf tests.
 */
#include "engines/collision/src/AABBCollider.h"

#include "engines/collision/src/Overlap.h"

#include <cmath>

namespace Opcode {

namespace {

bool inside(const CollisionAABB& box, const CollisionAABB& outer)
{
    const float* c = &box.center.x;
    const float* e = &box.extents.x;
    const float* oc = &outer.center.x;
    const float* oe = &outer.extents.x;
    for (int axis = 0; axis < 3; ++axis) {
        if (c[axis] - e[axis] < oc[axis] - oe[axis] || c[axis] + e[axis] > oc[axis] + oe[axis])
            return false;
    }
    return true;
}

} // namespace

AABBCollider::AABBCollider()
{
    setTemporalCoherence(true);
    setPrimitiveTests(false);
}

bool AABBCollider::collide(AABBCache& cache, const CollisionAABB& box, const Model* model)
{
    if (!setupModel(model))
        return false;
    clearStatus();
    resetCounters();
    touched_ = &cache.touched;
    CollisionAABB fat = box;
    fat.extents = Point { box.extents.x * cache.fatCoefficient, box.extents.y * cache.fatCoefficient,
        box.extents.z * cache.fatCoefficient };
    // The cached answer serves when it covers the box and holds nothing beyond the box's own enlargement.
    if ((flags_ & FlagTemporalCoherence) && cache.valid && cache.model == model && inside(box, cache.fatBox)
        && inside(cache.fatBox, fat)) {
        // With coefficient 1.1, a list found for extents 10 covers 11. At the same centre, extents
        // 10.5 reuse it (11 is within 11.55), while extents 9 search again (11 exceeds 9.9).
        flags_ |= FlagTemporalHit;
        if (!touched_->empty())
            flags_ |= FlagContact;
        return true;
    }
    box_ = (flags_ & FlagTemporalCoherence) ? fat : box;
    cache.fatBox = box_;
    cache.model = model;
    cache.valid = true;
    touched_->reset();
    for (int axis = 0; axis < 3; ++axis) {
        min_[axis] = (&box_.center.x)[axis] - (&box_.extents.x)[axis];
        max_[axis] = (&box_.center.x)[axis] + (&box_.extents.x)[axis];
    }
    // A one-triangle model has no tree to walk; with an empty tree the query ends true, without
    // contact.
    if (model->hasSingleNode())
        testLeaf(0);
    else if (!model->tree().empty())
        traverse(0);
    return true;
}

void AABBCollider::testLeaf(std::uint32_t triangle)
{
    ++boxTests_;
    if (triangleBoxOverlap(mesh_->triangle(triangle), box_.center, box_.extents))
        report(triangle);
}

void AABBCollider::traverse(std::uint32_t index)
{
    auto enter = [this](const AABBNoLeafNode& node, std::uint32_t nodeIndex) {
        ++boxTests_;
        bool contained = true;
        for (int axis = 0; axis < 3; ++axis) {
            const float lo = node.center[axis] - node.extents[axis];
            const float hi = node.center[axis] + node.extents[axis];
            if (lo > max_[axis] || hi < min_[axis])
                return false;
            contained = contained && lo >= min_[axis] && hi <= max_[axis];
        }
        // Descending after the dump would report these triangles twice. For a box from 0 to 10, a
        // node from 2 to 5 on every axis ends here; one from 8 to 12 is descended.
        if (contained) {
            dump(nodeIndex);
            return false;
        }
        return true;
    };
    auto leaf = [this](std::uint32_t triangle) { testLeaf(triangle); };
    model_->tree().walk(index, enter, leaf);
}

} // namespace Opcode
