#pragma once

// The meshes of one kind of handle piece: one file drawn, one picked (or one file for both). Loaded once when a
// manipulator is built and kept as long as it lives; a pair is either complete (GPU mesh, bounds, collision
// shape) or empty. Loaded, used and released on the GUI thread; the GPU mesh is made and released with the
// thread's GL context current.

#include "oglutils/src/MeshWithLayout.h"
#include "renderer/src/CollisionShapeMesh.h"
#include "renderer/src/ResourceCollisionMesh.h"
#include "resources/src/Owner.h"
#include "resources/src/ResourceScene.h"

#include <Eigen/Geometry>
#include <QUrl>
#include <memory>

namespace Qvx {

struct GizmoMeshPair
{
    GizmoMeshPair() = default;
    // Releases everything as reset() does.
    ~GizmoMeshPair();
    GizmoMeshPair(const GizmoMeshPair&) = delete;
    GizmoMeshPair& operator=(const GizmoMeshPair&) = delete;

    // Of the drawn mesh, in its own frame; empty until a mesh is converted.
    Eigen::AlignedBox3f bounds;
    Owner<ResourceScene> renderScene;
    // Empty in the single-file form.
    Owner<ResourceScene> collisionScene;
    Owner<ResourceCollisionMesh> collisionMesh;
    // What the handle's pickable entity carries (borrowed).
    std::unique_ptr<CollisionShapeMesh> collisionShape;
    // The first mesh of the drawn scene on the GPU.
    std::unique_ptr<OGLHelpers::MeshWithLayout> gpuMesh;

    const OglUtils::OglMesh* oglMesh() const { return gpuMesh ? &gpuMesh->mesh : nullptr; }
};

// Draws `renderUrl`'s first mesh and picks with the first material of `collisionUrl`. False, with the pair
// reset, when a file is missing or not a mesh scene, the drawn scene has no triangle, or the picking scene
// has no material or no collision trees for it. Logs nothing.
bool loadGizmoMeshPair(GizmoMeshPair& pair, const QUrl& renderUrl, const QUrl& collisionUrl);
// The same with one file drawn and picked.
bool loadGizmoMesh(GizmoMeshPair& pair, const QUrl& url);
// Releases the GPU mesh (with the GL context current), the collision shape and the three resources.
void reset(GizmoMeshPair& pair);
Eigen::AlignedBox3f bounds(const GizmoMeshPair& pair);

} // namespace Qvx
