/*
 * Collects triangles by walking the tree from the root with a bit mask of the planes still
 * undecided. A box outside one plane ends its branch, and a box inside every plane has its whole
 * subtree reported without further tests. The planes are used in place, so the caller's array must
 * stay valid during the call.
 */
#include "engines/collision/src/PlanesCollider.h"

#include <cmath>

namespace Opcode {

const char* PlanesCollider::checkSettings() const
{
    if ((flags_ & FlagTemporalCoherence) && (flags_ & FlagFirstContact))
        return "Temporal coherence only works with all contacts!";
    return nullptr;
}

bool PlanesCollider::collide(PlanesCache& cache, const Plane* planes, std::uint32_t count, const Model* model)
{
    if (!setupModel(model) || count > 32 || (count > 0 && !planes))
        return false;
    clearStatus();
    resetCounters();
    touched_ = &cache.touched;
    touched_->reset();
    cache.model = model;
    planes_ = planes;
    count_ = count;
    if (model->hasSingleNode()) {
        testTriangle(0);
    } else if (!model->tree().empty()) {
        // Shifting a 32-bit value by 32 is undefined, hence the separate case. Three planes give
        // binary 111; none give 0, so the root is dumped whole.
        const std::uint32_t all = count == 32 ? 0xFFFFFFFFu : ((1u << count) - 1u);
        traverse(0, all);
    }
    return true;
}

void PlanesCollider::testTriangle(std::uint32_t triangle)
{
    if (!primitiveTests()) {
        report(triangle);
        return;
    }
    ++primitiveTests_;
    if (triangleInsidePlanes(mesh_->triangle(triangle), planes_, count_))
        report(triangle);
}

bool PlanesCollider::boxCulled(const AABBNoLeafNode& node, std::uint32_t& active)
{
    ++boxTests_;
    for (std::uint32_t i = 0; i < count_; ++i) {
        if (!(active & (1u << i)))
            continue;
        const Plane& p = planes_[i];
        // The plane x - 2 <= 0 and a box of half extent 1 centred at x = 5 give distance 3 and
        // radius 1: culled. Centred at x = 0, the distance is -2 and the plane's bit is cleared.
        const float distance = p.n[0] * node.center[0] + p.n[1] * node.center[1] + p.n[2] * node.center[2] + p.d;
        const float radius = std::abs(p.n[0]) * node.extents[0] + std::abs(p.n[1]) * node.extents[1]
            + std::abs(p.n[2]) * node.extents[2];
        if (distance - radius > 0.f)
            return true; // wholly outside this plane
        if (distance + radius <= 0.f)
            active &= ~(1u << i); // wholly inside: the subtree need not test it again
    }
    return false;
}

// The mask is passed by value, so planes dropped in one subtree stay active for its sibling.
void PlanesCollider::traverse(std::uint32_t index, std::uint32_t active)
{
    const AABBNoLeafNode& node = model_->tree().node(index);
    if (boxCulled(node, active))
        return;
    if (active == 0) {
        dump(index); // inside every plane
        return;
    }
    if (node.positiveIsLeaf())
        testTriangle(node.positivePrimitive());
    else
        traverse(node.positiveChild(), active);
    if (node.negativeIsLeaf())
        testTriangle(node.negativePrimitive());
    else
        traverse(node.negativeChild(), active);
}

} // namespace Opcode
