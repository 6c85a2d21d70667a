#pragma once

// The high-poly triangles of a bake as one static Embree scene on a device of its own, with the bakers'
// intersection filter: a candidate is dropped, and the search goes on behind it, when the ray asks for a mesh
// identifier and the triangle carries another, or when the ray drops back faces and meets the triangle from
// behind: the ray direction against n = (p0 - p1) x (p2 - p0) (the negated geometric normal Embree reports) is
// negative. The arrays are copied in; intersect may run on any number of threads at once once built.

#include "baking/src/BakeRay.h"

#include <QString>
#include <cstdint>
#include <memory>

namespace Qvx::Baking {

class RayScene
{
public:
    // vertices: four floats per vertex (x, y, z, unused); triangles: three indices each; meshIds: one per
    // triangle, or null when rays never match identifiers.
    RayScene(const float* vertices, std::uint32_t vertexCount, const std::uint32_t* triangles,
        std::uint32_t triangleCount, const std::int32_t* meshIds = nullptr);
    ~RayScene();
    RayScene(const RayScene&) = delete;
    RayScene& operator=(const RayScene&) = delete;

    // False when the device or the scene could not be made; error() says why.
    bool isValid() const;
    QString error() const;

    // The nearest accepted hit between the ray's tnear and tfar: tfar shrinks to it and the hit fields are set;
    // a miss leaves tfar and an invalid geometry id.
    void intersect(BakeRay& ray) const;

private:
    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace Qvx::Baking
