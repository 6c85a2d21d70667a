#pragma once

#include "renderer/src/CollisionShape2D.h"
#include "renderer/src/CollisionShape3D.h"
#include "renderer/src/MaterialMeshes.h"
#include "renderer/src/MeshOptStruct.h"

#include <cstdint>
#include <vector>

namespace Qvx {

// The faces of one material of an imported scene, picked with rays against their positions and with points
// against their UV layout. The collision data (and the scene's meshes) must outlive the shape. Immutable; a
// test builds its query context for the call.
class CollisionShapeMesh final : public CollisionShape3D, public CollisionShape2D
{
public:
    // `meshes` are the material's meshes in scene order; `collisionData` the trees built from them.
    CollisionShapeMesh(
        std::uint64_t materialUid, std::vector<const aiMesh*> meshes, const MeshOptStruct* collisionData);

    // The nearest face along the ray (either side).
    std::optional<CollisionSystem::SurfaceHit> intersect(const Ray& ray) const override;
    // The first UV triangle the UV query lists under the point, with the point as given.
    std::optional<CollisionSystem::PointHit2D> intersect(const Eigen::Vector2f& point) const override;

    std::uint64_t materialUid() const { return materialUid_; }
    const MeshOptStruct* collisionData() const { return collisionData_; }

private:
    CollisionSystem::SurfaceHit surfaceOf(std::uint32_t triangle, float w0, float w1, float w2) const;

    std::uint64_t materialUid_;
    std::vector<const aiMesh*> meshes_;
    const MeshOptStruct* collisionData_;
};

} // namespace Qvx
