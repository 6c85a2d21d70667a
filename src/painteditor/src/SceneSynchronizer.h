#pragma once

// The paint editor's scene update: whenever the paint document or the mesh scene changes, the texture sets
// are matched to the scene's materials (by uid, then by name; new texture sets for new materials), their UV
// tiles follow the meshes when the scene splits its meshes per UDIM tile, their "used" marks and shaders are
// refreshed, the paint editor's document entities are rebuilt and the scene is set up in the viewers.
//
//   SceneSynchronizer sync(context);      // the paint editor's collaborators, see Context
//   sync.setScene(scene);                 // on a scene URL change (null when released)
//   sync.updateScene();                   // onDocumentChanged, onSceneLoaded, after a release, on close
//
// An invalid or not yet loaded scene unloads the viewers and falls back to a scene scale of 1; the scene's
// own check message ("Invalid scene, ...") is logged as an error on "Paint editor". A data error ends the
// update (logged on "Paint editor" with line 1085) and leaves it to be tried again at the next trigger.
//
// Threads: the main thread. The scene is read-locked while it is read; texture-set fields are set directly on
// the data objects, not through undo commands.
#include "data/src/Object.h"

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QSet>
#include <functional>
#include <memory>

struct aiMesh;

namespace Qvx {

class AbstractArchive;
class PaintViewerCore;
class ResourceContext;
class ResourceScene;
struct ApplicationEntity;

// One material of the scene, in scene order.
struct SceneMaterial
{
    QByteArray name;
    uint64_t uid = 0;
    QList<const aiMesh*> meshes;
    int index = -1; // in the imported scene's materials
};

class SceneSynchronizer
{
public:
    struct Context
    {
        // The paint document's root (a DataDocument); invalid while no document is held.
        std::function<Object()> documentRoot;
        // A new texture set from the document's template material, not yet in "materials".
        std::function<Object(uint64_t sceneMaterialUid, const QByteArray& sceneMaterialName)> createTextureSet;
        // Where the mesh maps of new texture sets are searched; may be null.
        ResourceContext* resources = nullptr;
        // The project's archive, for the viewers' set-up.
        std::function<AbstractArchive*()> archive;
        // Null: the viewer steps are skipped.
        PaintViewerCore* viewerCore = nullptr;
        // Null: no entities are kept.
        ApplicationEntity* application = nullptr;
        // The layout manager re-selects its remembered layout and enables its actions.
        std::function<void()> resetViewersLayout;
        // The scene's cameras into the project's camera document; while absent, "IMPORT_CAMERAS" stays set.
        std::function<void(ResourceScene& scene)> importCameras;
        // The scene material's own textures and factors into a new texture set's layers.
        std::function<void(const Object& textureSet, const SceneMaterial& material)> importMaterialLayers;
        // The display settings' material record ("shaders": "shaderUrl" by "shaderId").
        std::function<Object()> materialSettings;
    };

    explicit SceneSynchronizer(Context context);
    ~SceneSynchronizer();

    // The scene the next update sets up; held weakly.
    void setScene(ResourceScene* scene);
    ResourceScene* scene() const;
    // True until an update completes, and again after each reset of the viewers.
    bool needsSetUp() const;

    void updateScene();
    // Marks each texture set used unless its uid is among `unmatchedUids` or its scene-material name is ".*",
    // and applies its shader's stacks to every used one.
    void updateMaterialsUsage(const QSet<uint64_t>& unmatchedUids);

    // The materials of an imported scene in scene order.
    static QList<SceneMaterial> sceneMaterials(const ResourceScene& scene);
    // Step 8 of the update on its own: matches `materials` to the root's texture sets, creating the missing
    // ones, and sets "useUVTiles" (with the tiles when `splitPerUdim`); returns the uids of the texture sets
    // that matched no material.
    QSet<uint64_t> matchTextureSets(Object root, const QList<SceneMaterial>& materials, bool splitPerUdim);
    // The UV tiles of a texture set from its meshes' tiles: all inactive first, then the meshes' own active
    // (new ones appended); none is removed.
    static void updateUvTiles(Object textureSet, const QList<const aiMesh*>& meshes);

private:
    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace Qvx
