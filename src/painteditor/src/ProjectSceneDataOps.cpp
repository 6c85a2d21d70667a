/*
 * Thin forwarding calls between the viewer core and the scene data classes; no state is kept here,
 * and the caller holds the mesh set.
 */
#include "painteditor/src/ProjectSceneDataOps.h"

#include "painteditor/src/DocumentTexturesCache.h"
#include "painteditor/src/ViewportMeshSet.h"
#include "renderer/src/ResourceCollisionMesh.h"
#include "resources/src/ResourceScene.h"

namespace Qvx {

std::shared_ptr<ViewportMeshSet> ProjectSceneDataOps::create(ecs::World& world, ResourceScene* meshScene)
{
    // The shared pointer is built where ViewportMeshSet is a complete type, which its deleter
    // needs in order to destroy the set.
    return std::shared_ptr<ViewportMeshSet>(ViewportMeshSet::create(world, meshScene));
}

ResourceScene* ProjectSceneDataOps::meshScene(const ViewportMeshSet& set)
{
    return set.meshScene();
}

SceneResources ProjectSceneDataOps::sceneResources(const ViewportMeshSet& set)
{
    SceneResources resources;
    resources.meshScene = set.meshScene();
    resources.collisionMesh = set.collisionMesh();
    resources.particleScene = set.particlesMesh();
    return resources;
}

void ProjectSceneDataOps::restoreTextureCache(const AbstractArchive& archive, GraphicsScene& scene,
    const Object& document, const std::function<void(quint64, const QString&)>& onRestored)
{
    DocumentTexturesCache::restore(archive, scene, document, onRestored);
}

} // namespace Qvx
