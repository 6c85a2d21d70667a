#pragma once

// What the viewer core does with the open project's scene data (the viewport mesh set) and the texture cache,
// kept in a file of its own because those classes reach GL headers and the core's file includes the viewer
// widget, which sits on Qt's GL headers. Main thread, with the OpenGL manager's context reachable.
#include "data/src/Object.h"
#include "engineintegration/src/SceneResources.h"

#include <QString>
#include <functional>
#include <memory>

namespace Qvx {

class AbstractArchive;
class GraphicsScene;
class ResourceScene;
class ViewportMeshSet;

namespace ecs {
struct World;
}

class ProjectSceneDataOps
{
public:
    // The mesh set of the project's mesh scene; its deleter goes with it, so holders need not see the class.
    static std::shared_ptr<ViewportMeshSet> create(ecs::World& world, ResourceScene* meshScene);
    static ResourceScene* meshScene(const ViewportMeshSet& set);
    // The mesh scene, its collision mesh and the particle scene, guarded.
    static SceneResources sceneResources(const ViewportMeshSet& set);
    // The graphics scene's texture cache from the project archive; each restored map is reported.
    static void restoreTextureCache(const AbstractArchive& archive, GraphicsScene& scene, const Object& document,
        const std::function<void(quint64 materialUid, const QString& stackLabel)>& onRestored);
};

} // namespace Qvx
