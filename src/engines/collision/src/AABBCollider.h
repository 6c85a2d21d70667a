#pragma once

#include "engines/collision/src/Collider.h"
#include "engines/collision/src/MeshInterface.h"

#include <cstdint>

namespace Opcode {

// An axis-aligned box as centre and half extents.
struct CollisionAABB
{
    Point center { 0.f, 0.f, 0.f };
    Point extents { 0.f, 0.f, 0.f };
};

// What a box query keeps between calls: its output, the model, and the enlarged box the output was found for.
// A later box on the same model that lies inside that enlarged box, and whose own enlargement holds it, is
// answered from the cache (temporal coherence): an answer covers the box and may hold triangles of the box
// grown by `fatCoefficient`, never more.
struct AABBCache
{
    Container touched;
    const Model* model = nullptr;
    CollisionAABB fatBox;
    bool valid = false;
    float fatCoefficient = 1.1f;
};

// Finds the triangles of the leaves whose boxes touch a box. Each leaf holds one triangle, so its box is the
// triangle's box. Primitive tests are off by default: triangles are not tested against the box itself.
class AABBCollider final : public VolumeCollider
{
public:
    AABBCollider();

    // False when the model or its mesh interface is missing.
    bool collide(AABBCache& cache, const CollisionAABB& box, const Model* model);

private:
    void traverse(std::uint32_t node);
    void testLeaf(std::uint32_t triangle);

    CollisionAABB box_;
    float min_[3] = {};
    float max_[3] = {};
};

} // namespace Opcode
