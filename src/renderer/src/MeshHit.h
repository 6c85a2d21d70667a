#pragma once

// The mesh under the pointer, as the viewport tools read it: world-space surface, the hit triangle with its
// corners and the scene material. Picks run on the world's GUI thread; a MeshHit is a plain value.

#include "renderer/src/EntityRef.h"

#include <Eigen/Core>
#include <QPoint>
#include <array>
#include <cstdint>

namespace Qvx {

struct MeshHit
{
    struct Vertex
    {
        Eigen::Vector3f position = Eigen::Vector3f::Zero(); // world
        Eigen::Vector2f uv = Eigen::Vector2f::Zero(); // set 0
    };

    bool valid = false;
    std::array<Vertex, 3> triangle;
    // World space. In a 2D viewer the position is the point of the 2D view's world under the pointer, while
    // the triangle keeps the mesh's own 3D corners (their lengths give the UV scale).
    Eigen::Vector3f position = Eigen::Vector3f::Zero();
    Eigen::Vector3f barycentric = Eigen::Vector3f(1.f, 0.f, 0.f);
    float u = 0.f;
    float v = 0.f;
    Eigen::Vector3f normal = Eigen::Vector3f::UnitZ();
    Eigen::Vector3f tangent = Eigen::Vector3f::UnitX();
    Eigen::Vector3f bitangent = Eigen::Vector3f::UnitY();
    std::uint64_t sceneMaterialUid = 0;

    // The world length of one UV unit at the hit: the three edges' length ratios, each weighted by the
    // barycentric weight of its first corner. An edge without UV length is left out and the other weights
    // renormalised. A hit that is not valid, or whose edges all lack UV length, answers `scaleCache`
    // unchanged; otherwise the answer is stored there.
    float uvToWorldScale(float& scaleCache) const;
};

// The nearest mesh face under a widget pixel of a viewer camera (Camera, Mask and a transform), among the
// entities sharing a bit with the camera's mask and one with `mask` (64 the 2D view, 128 the 3D view).
// Only mesh faces answer: planes and rectangles are looked through.
MeshHit pickMesh(const ecs::EntityRef& camera, const QPoint& pixel, int mask);

} // namespace Qvx
