#pragma once

#include "engines/collision/src/Collider.h"
#include "engines/collision/src/Overlap.h"
#include "engines/collision/src/RayIndex.h"

#include <cstdint>

namespace Opcode {

// The face a ray stabbed: triangle index, distance along the ray (units of the direction's length) and the
// weights u, v of corners 1 and 2. Four words.
struct CollisionFace
{
    std::uint32_t faceIndex = 0;
    float distance = 0.f;
    float u = 0.f;
    float v = 0.f;
};
static_assert(sizeof(CollisionFace) == 16, "a face record is four 32-bit words");

// Casts rays against a model and keeps the nearest hit. Both faces of every triangle count. Child boxes are
// visited nearer first and skipped beyond the nearest hit so far.
class RayCollider final : public Collider
{
public:
    RayCollider();

    // Whether box tests take the SSE path, four boxes at a time through the model's ray index where it has
    // one (both paths give the same nearest distance; of faces at one distance either may be the one
    // kept). On by default when the processor reports SSE4.1.
    void setSimd(bool on) { simd_ = on; }
    bool simd() const { return simd_; }
    // Hits farther than this are ignored.
    void setMaxDistance(float distance) { maxDistance_ = distance; }

    // False when the model or its mesh interface is missing; else true, with contactFound() telling whether
    // a triangle was hit and stabbedFace() the nearest.
    bool collide(const Point& origin, const Point& direction, const Model* model);

    const CollisionFace& stabbedFace() const { return face_; }
    std::uint32_t boxTestCount() const { return boxTests_; }
    std::uint32_t primitiveTestCount() const { return primitiveTests_; }

private:
    void traverse(std::uint32_t node);
    void traverseWide(const RayIndex& index, float rootEntry);
    // The ray parameter where the ray enters the node's box within [0, nearest], or infinity on a miss.
    float entry(const AABBNoLeafNode& node);
    void simdSlabs(const AABBNoLeafNode& node, float& enter, float& leave) const;
    void testTriangle(std::uint32_t triangle);
    void testRecord(const RayIndex::Triangle& triangle);
    void testRecords(const RayIndex& index, const std::uint32_t* records, std::uint32_t count);
    void keepNearest(std::uint32_t face, float distance, float u, float v);

    bool simd_ = false;
    float maxDistance_;
    Point origin_ {};
    Point direction_ {};
    float inverse_[4] = {};
    std::uint32_t parallelAxes_ = 0; // bit per axis the ray does not move along
    CollisionFace face_;
    float nearest_ = 0.f;
    std::uint32_t boxTests_ = 0;
    std::uint32_t primitiveTests_ = 0;
};

} // namespace Opcode
