#include "painteditor/src/ViewportMeshSet.h"

#include "oglutils/src/OpenGlManager.h"
#include "renderer/src/CollisionShapeMesh.h"
#include "renderer/src/Handle.h"
#include "renderer/src/Mask.h"
#include "renderer/src/ResourceCollisionMesh.h"
#include "renderer/src/World.h"
#include "resources/src/ResourceLockGuard.h"
#include "resources/src/ResourceScene.h"

#include <map>

namespace Qvx {

std::unique_ptr<ViewportMeshSet> ViewportMeshSet::create(ecs::World& world, ResourceScene* meshScene)
{
    return std::make_unique<ViewportMeshSet>(world, meshScene);
}

ViewportMeshSet::ViewportMeshSet(ecs::World& world, ResourceScene* meshScene)
    : meshScene_(meshScene)
{
    OpenGlManager::runWithContextData([&](OglUtils::OglContextData& context) {
        meshEntities_ = SceneMeshEntities::create(world, context, meshScene);
    });
    if (meshEntities_)
        for (uint64_t name : meshEntities_->names())
            meshEntities_->setMaskBits(name, kMeshEntityBit, true);

    collisionMesh_ = ownCollisionMesh(meshScene);
    if (collisionMesh_)
        collisionMesh_->pin();
    // The particle mesh comes with the particle engine; until then particle brushes collide with nothing.

    if (!collisionMesh_ || !meshEntities_ || !meshScene)
        return;
    // Collision mesh first, then the scene: the order its own load takes them in.
    const ResourceLockGuard collisionLock(ResourceLockGuard::Read, collisionMesh_.get());
    const ResourceLockGuard sceneLock(ResourceLockGuard::Read, meshScene, true);
    const CollisionMesh* collision = collisionLock.isLocked() ? collisionMesh_->collisionMesh() : nullptr;
    if (!collision || !sceneLock.isLocked())
        return;
    // Model i belongs to record i of the same sorted list; records past the models get no shape, and a uid seen
    // twice keeps its first shape.
    const QList<MaterialInfo> records = materialInfos(meshScene->scene());
    std::map<uint64_t, std::shared_ptr<CollisionShapeMesh>> shapes;
    for (int i = 0; i < records.size() && size_t(i) < collision->materials().size(); ++i)
        if (!shapes.count(records[i].uid))
            shapes.emplace(records[i].uid,
                std::make_shared<CollisionShapeMesh>(records[i], collision->materials()[size_t(i)].get()));

    // Only this set's entities: a previous set's may still be in the world, with shapes of their own.
    ecs::Registry& registry = world.registry;
    for (uint64_t name : meshEntities_->names()) {
        const ecs::Entity entity = meshEntities_->entity(name);
        const auto* tile = registry.try_get<ecs::Handle<UvTileComponent>>(entity);
        const auto* mask = registry.try_get<ecs::Mask>(entity);
        if (!tile || !*tile || !mask || !(mask->bits & kMeshEntityBit))
            continue;
        const auto found = shapes.find((*tile)->id);
        if (found == shapes.end())
            continue;
        registry.emplace<ecs::Handle<CollisionShape2D>>(entity, ecs::Handle<CollisionShape2D>::shared(found->second));
        registry.emplace<ecs::Handle<CollisionShape3D>>(entity, ecs::Handle<CollisionShape3D>::shared(found->second));
    }
}

ViewportMeshSet::~ViewportMeshSet()
{
    if (collisionMesh_)
        collisionMesh_->unpin();
    // The entities' buffers are deleted with the GL context current; without one reachable they go anyway.
    bool destroyed = false;
    OpenGlManager::runInContext([&] {
        meshEntities_.reset();
        destroyed = true;
    });
    if (!destroyed)
        meshEntities_.reset();
    particlesMesh_.reset();
    collisionMesh_.reset();
    meshScene_.clear();
}

ResourceScene* ViewportMeshSet::meshScene() const
{
    return meshScene_.data();
}

ResourceCollisionMesh* ViewportMeshSet::collisionMesh() const
{
    return collisionMesh_.get();
}

AbstractResource* ViewportMeshSet::particlesMesh() const
{
    return particlesMesh_.get();
}

SceneMeshEntities* ViewportMeshSet::renderableMeshes() const
{
    return meshEntities_.get();
}

} // namespace Qvx
