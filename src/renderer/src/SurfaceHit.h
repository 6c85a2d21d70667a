#pragma once

#include "resources/src/MeshFace.h"

#include <Eigen/Core>
#include <cstdint>
#include <optional>

namespace Qvx {

// The triangle a mesh hit lies on.
struct FaceDetail
{
    std::uint32_t faceIndex = 0; // among all triangles of the material's meshes, taken in order
    float w0 = 1.f; // barycentric weights of corners 0, 1, 2; w0 = 1 - w1 - w2
    float w1 = 0.f;
    float w2 = 0.f;
    MeshFace meshFace; // the imported mesh holding the triangle and its index there
};

namespace CollisionSystem {

// A 3D hit, in the shape's local frame. Vectors are not renormalised after interpolation.
struct SurfaceHit
{
    Eigen::Vector3f position = Eigen::Vector3f::Zero();
    Eigen::Vector3f normal = Eigen::Vector3f::Zero();
    Eigen::Vector3f tangent = Eigen::Vector3f::Zero();
    Eigen::Vector3f bitangent = Eigen::Vector3f::Zero();
    Eigen::Vector2f uv = Eigen::Vector2f::Zero(); // texture coordinates (set 0); meaningless for planes
    std::uint64_t materialUid = 0; // 0 for planes
    std::optional<FaceDetail> face; // mesh hits only
};

// A 2D hit: the point as tested, in the shape's frame, and the mesh surface under it for mesh shapes.
struct PointHit2D
{
    Eigen::Vector2f point = Eigen::Vector2f::Zero();
    std::optional<SurfaceHit> surface;
};

} // namespace CollisionSystem
} // namespace Qvx
