#pragma once

#include "renderer/src/CollisionShape2D.h"
#include "renderer/src/CollisionShape3D.h"
#include "renderer/src/MeshOptStruct.h"
#include "resources/src/ResourceScene.h"

#include <cstdint>

namespace Qvx {

// The faces of one material of an imported scene, picked with rays against their positions and with points
// against their UV layout. The scene (its meshes) and the collision resource owning `collisionData` must
// outlive the shape. Immutable; a test builds its query context and face lookup for the call.
class CollisionShapeMesh final : public CollisionShape3D, public CollisionShape2D
{
public:
    // `material` is entry i of the scene's materialInfos, `collisionData` entry i of its collision mesh.
    CollisionShapeMesh(const MaterialInfo& material, const MeshOptStruct* collisionData);

    // The nearest face along the ray (either side).
    std::optional<CollisionSystem::SurfaceHit> intersect(const Ray& ray) const override;
    // The first UV triangle the UV query lists under the point, with the point as given.
    std::optional<CollisionSystem::PointHit2D> intersect(const Eigen::Vector2f& point) const override;

    const MaterialInfo& material() const { return material_; }
    std::uint64_t materialUid() const { return material_.uid; }
    const MeshOptStruct* collisionData() const { return collisionData_; }

    // The surface at weights (w0, w1, w2) of a face's corners: blended positions; normals, or (0, 0, 1)
    // without them; tangents and bitangents when the mesh has both, else (1, 0, 0) and (0, 1, 0); UV set 0,
    // else (0, 0). Nothing is renormalised. `materialUid` and `face` are left to the caller.
    static CollisionSystem::SurfaceHit surfaceAt(const MeshFace& face, float w0, float w1, float w2);

private:
    CollisionSystem::SurfaceHit surfaceOf(std::uint32_t triangle, float w0, float w1, float w2) const;

    MaterialInfo material_;
    const MeshOptStruct* collisionData_;
};

} // namespace Qvx
