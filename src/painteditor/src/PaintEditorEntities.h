#pragma once

// The open project mirrored in the paint editor's entity world: one entity for the application, the project's
// paint document, its scene resource and each mesh, each used texture set and each of its UV tiles, and each
// shader slot in use. Each entity carries PaintComponent<its record> and the component named below; links say
// which meshes lie on which UV tile and which texture sets use which shader slot. The viewport editors read
// these entities; rebuildDocumentEntities replaces all of them after each scene synchronisation.
//
//   ApplicationEntity  —                          owned by the paint editor, for its whole life
//   ProjectEntity      DataHandle<DataDocument>   the paint document's root
//   SceneEntity        WeakRef<ResourceScene>     the project's scene resource (not kept alive)
//   MeshEntity         Scene3D::MeshWrapper       one mesh of the imported scene; linked to at most one tile
//   TextureSetEntity   DataHandle<DataMaterial>   one used texture set; linked to one shader
//   UVTileEntity       DataHandle<DataUVTile>     one active UV tile (or the default tile (0, 0))
//   ShaderEntity       —                          one shader slot, in slot order
//
// Records own their entities (destroying a record removes its entities and their components) and live in
// containers that keep their addresses, since the PaintComponent pointers refer to them.
//
// Threads: the GUI thread only; the world is not locked.
#include "paintdata/src/DataDocument.h"
#include "painteditor/src/DataHandle.h"
#include "renderer/src/ScopedEntity.h"
#include "renderer/src/World.h"
#include "resources/src/WeakRef.h"

#include <deque>
#include <memory>
#include <utility>
#include <vector>

struct aiMesh;
struct aiScene;

namespace Qvx {

class AbstractResource;
class ResourceScene;

namespace Scene3D {
// One mesh of an imported scene, with the scene it belongs to.
struct MeshWrapper
{
    const aiScene* scene = nullptr;
    const aiMesh* mesh = nullptr;
};
} // namespace Scene3D

// The record of kind T that owns the entity.
template <typename T> struct PaintComponent
{
    T* record = nullptr;
};

struct ProjectEntity;
struct ShaderEntity;
struct UVTileEntity;

struct ApplicationEntity
{
    explicit ApplicationEntity(ecs::World& world);
    // The project goes first, then the application's own entity.
    ~ApplicationEntity();

    ecs::World* world;
    ecs::ScopedEntity entity;
    // Replaced by each rebuild; null before the first one and after a reset.
    std::unique_ptr<ProjectEntity> project;
};

struct MeshEntity
{
    MeshEntity(ecs::World& world, Scene3D::MeshWrapper mesh);
    // Leaves the previous tile's list, joins `tile`'s (null: none).
    void linkTo(UVTileEntity* tile);

    ecs::ScopedEntity entity;
    UVTileEntity* tile = nullptr;
};

struct UVTileEntity
{
    UVTileEntity(ecs::World& world, DataHandle<PaintData::DataUVTile> tile);

    ecs::ScopedEntity entity;
    std::vector<MeshEntity*> meshes;
};

struct TextureSetEntity
{
    TextureSetEntity(ecs::World& world, DataHandle<PaintData::DataMaterial> textureSet);
    // Leaves the previous shader's list, joins `shader`'s (null: none).
    void linkTo(ShaderEntity* shader);

    ecs::ScopedEntity entity;
    std::deque<UVTileEntity> tiles;
    ShaderEntity* shader = nullptr;
};

struct ShaderEntity
{
    explicit ShaderEntity(ecs::World& world);

    ecs::ScopedEntity entity;
    std::vector<TextureSetEntity*> textureSets;
};

struct SceneEntity
{
    SceneEntity(ecs::World& world, ProjectEntity* project);

    ecs::ScopedEntity entity;
    ProjectEntity* project;
    std::deque<MeshEntity> meshes;
};

struct ProjectEntity
{
    ProjectEntity(ecs::World& world, ApplicationEntity* application);
    ProjectEntity(const ProjectEntity&) = delete;
    ProjectEntity& operator=(const ProjectEntity&) = delete;

    ecs::ScopedEntity entity;
    ApplicationEntity* application;
    std::unique_ptr<SceneEntity> scene;
    std::deque<TextureSetEntity> textureSets;
    std::deque<ShaderEntity> shaders;
};

// Rebuilds every document entity under `application` from the paint document's root and the scene resource
// (not a scene resource, or null: the scene entity holds an empty reference and no mesh entity is made):
// - one texture-set entity per used texture set ("used" of MaterialPresenter), with one tile entity per
//   active UV tile when it uses UV tiles, else one default tile (0, 0) not inserted in the document;
// - (largest "shaderId" + 1) shader entities, at least one; each texture set linked to its "shaderId";
// - one mesh entity per mesh of the imported scene, read under the scene's read lock, linked to the tile at
//   (meshTile, "$mat.uid") of its texture set, else (0, 0) of that uid, else to none.
// The previous project record goes first, with all its entities. A root that is null or no DataDocument
// raises DataException ("Null object access is invalid.", "Bad typed access : invalid type") before anything
// changes; the caller logs it.
void rebuildDocumentEntities(ApplicationEntity& application, const Object& documentRoot, AbstractResource* scene);

// The UV tile a mesh lies on: (floor(mean u), floor(mean v)) of the texture coordinates (set 0) of the vertices
// of its first face. A mesh without faces, without texture coordinates of set 0 or whose first face has no
// index (or an index out of range) lies on (0, 0).
std::pair<int32_t, int32_t> meshTile(const aiMesh* mesh);

} // namespace Qvx
