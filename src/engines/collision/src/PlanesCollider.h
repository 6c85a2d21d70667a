#pragma once

#include "engines/collision/src/Collider.h"
#include "engines/collision/src/Overlap.h"

#include <cstdint>

namespace Opcode {

// What a planes query keeps between calls: its output and the model it ran on.
struct PlanesCache
{
    Container touched;
    const Model* model = nullptr;
};

// Finds the triangles that touch the convex volume bounded by planes (inside: n . p + d <= 0). A triangle is
// kept unless all its corners lie outside one plane. At most 32 planes.
class PlanesCollider final : public VolumeCollider
{
public:
    const char* checkSettings() const override;

    // False when the model or its mesh interface is missing, or more than 32 planes are given; the cache's
    // container then keeps what it held.
    bool collide(PlanesCache& cache, const Plane* planes, std::uint32_t count, const Model* model);

private:
    void traverse(std::uint32_t node, std::uint32_t active);
    // True when the box lies wholly outside an active plane; else drops from `active` the planes it lies
    // wholly inside.
    bool boxCulled(const AABBNoLeafNode& node, std::uint32_t& active);
    void testTriangle(std::uint32_t triangle);

    const Plane* planes_ = nullptr;
    std::uint32_t count_ = 0;
};

} // namespace Opcode
