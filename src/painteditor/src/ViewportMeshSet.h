#pragma once

// What the paint viewer builds from a project's mesh: the mesh entities the viewport draws (one per scene
// material), the collision mesh that makes them pickable (pinned while the set lives) and the particle mesh that
// particle brushes collide with. Each mesh entity carries the collision shape of its own material, as a 2D and a
// 3D shape sharing one object, so that a ray through the pointer finds the mesh.
//
// Threads: the main thread only, with its GL context reachable through the OpenGL manager (the entities' buffers
// are made and deleted there). Construction loads the collision mesh synchronously when it is not loaded yet.
#include "renderer/src/SceneMeshes.h"
#include "resources/src/ResourceOwnership.h"

#include <QPointer>
#include <memory>

namespace Qvx {

class AbstractResource;
class ResourceCollisionMesh;
class ResourceScene;

namespace ecs {
struct World;
} // namespace ecs

class ViewportMeshSet
{
public:
    // The mask bit the set's mesh entities carry, the one the pick filters of the viewport tools ask for.
    static constexpr uint32_t kMeshEntityBit = 256;

    static std::unique_ptr<ViewportMeshSet> create(ecs::World& world, ResourceScene* meshScene);
    ViewportMeshSet(ecs::World& world, ResourceScene* meshScene);
    // Unpins the collision mesh, destroys the mesh entities (and their shapes), then releases the particle mesh
    // and the collision mesh.
    ~ViewportMeshSet();
    ViewportMeshSet(const ViewportMeshSet&) = delete;
    ViewportMeshSet& operator=(const ViewportMeshSet&) = delete;

    // Null once the scene resource is gone.
    ResourceScene* meshScene() const;
    // Null when the scene gave no valid collision mesh.
    ResourceCollisionMesh* collisionMesh() const;
    // The particle system's mesh; none is made yet (the particle engine is not built), so always null.
    AbstractResource* particlesMesh() const;
    // Null when no GL context was reachable at construction.
    SceneMeshEntities* renderableMeshes() const;
    // The same object, as the graphics scene's synchroniser takes it.
    TextureSetMaterials* textureSetMaterials() const { return renderableMeshes(); }

private:
    QPointer<ResourceScene> meshScene_;
    Owner<ResourceCollisionMesh> collisionMesh_;
    CancellableTask particlesMesh_;
    std::unique_ptr<SceneMeshEntities> meshEntities_;
};

// The name the graphics scene synchroniser knows the set by.
using ProjectSceneData = ViewportMeshSet;

} // namespace Qvx
