/*
 * Builds records that pair an entity with links to other records, and fills them from the paint
 * document and the imported scene. Each constructor creates its entity first, then attaches the
 * record's pointer and any component it was given. rebuildDocumentEntities works in a fixed order,
 * texture sets with their tiles, then shaders, then meshes, because the shader count and the mesh
 * links depend on what the first pass collected. Tiles are indexed by (u, v, material uid) for the
 * length of that call, and meshes find theirs through this index.
 */
#include "painteditor/src/PaintEditorEntities.h"

#include "data/src/DataContext.h"
#include "datautils/src/MaterialPresenter.h"
#include "resources/src/ResourceScene.h"
#include "resources/src/importer/ScenePreparation.h"

#include <QReadLocker>
#include <algorithm>
#include <assimp/scene.h>
#include <cmath>
#include <unordered_map>

namespace Qvx {

using PaintData::DataDocument;
using PaintData::DataMaterial;
using PaintData::DataUVTile;

namespace {

template <typename Record> void tag(ecs::ScopedEntity& entity, Record* record)
{
    entity.world()->registry.emplace<PaintComponent<Record>>(entity.entity(), PaintComponent<Record> { record });
}

template <typename Component> void give(ecs::ScopedEntity& entity, Component component)
{
    entity.world()->registry.emplace<Component>(entity.entity(), std::move(component));
}

// Erases every occurrence of the member and keeps the order of the rest; a member that is not in
// the list changes nothing.
template <typename Record> void leave(std::vector<Record*>& list, Record* member)
{
    list.erase(std::remove(list.begin(), list.end(), member), list.end());
}

struct TileKey
{
    int32_t u;
    int32_t v;
    uint64_t uid;
    bool operator==(const TileKey& other) const { return u == other.u && v == other.v && uid == other.uid; }
};

struct TileKeyHash
{
    std::size_t operator()(const TileKey& key) const noexcept
    {
        // The inner casts to 32 bits keep a negative v out of the upper half: (1, -1) packs to
        // 0x00000001FFFFFFFF, whereas widening -1 directly would set all upper bits and lose u.
        const uint64_t uv = (uint64_t(uint32_t(key.u)) << 32) | uint32_t(key.v);
        return std::hash<uint64_t>()(uv * 0x9E3779B97F4A7C15ull ^ key.uid);
    }
};

} // namespace

ApplicationEntity::ApplicationEntity(ecs::World& world)
    : world(&world)
    , entity(world)
{
    tag(entity, this);
}

ApplicationEntity::~ApplicationEntity()
{
    project.reset();
}

MeshEntity::MeshEntity(ecs::World& world, Scene3D::MeshWrapper mesh)
    : entity(world)
{
    tag(entity, this);
    give(entity, mesh);
}

// Linking again to the current tile moves the mesh to the end of that tile's list. No destructor
// undoes or follows a link, so linked records must go together, as they do when their project is
// reset.
void MeshEntity::linkTo(UVTileEntity* target)
{
    if (tile)
        leave(tile->meshes, this);
    tile = target;
    if (tile)
        tile->meshes.push_back(this);
}

UVTileEntity::UVTileEntity(ecs::World& world, DataHandle<DataUVTile> tile)
    : entity(world)
{
    tag(entity, this);
    give(entity, std::move(tile));
}

TextureSetEntity::TextureSetEntity(ecs::World& world, DataHandle<DataMaterial> textureSet)
    : entity(world)
{
    tag(entity, this);
    give(entity, std::move(textureSet));
}

void TextureSetEntity::linkTo(ShaderEntity* target)
{
    // The old list has to be left while `shader` still names it; only then may the pointer change.
    if (shader)
        leave(shader->textureSets, this);
    shader = target;
    if (shader)
        shader->textureSets.push_back(this);
}

ShaderEntity::ShaderEntity(ecs::World& world)
    : entity(world)
{
    tag(entity, this);
}

SceneEntity::SceneEntity(ecs::World& world, ProjectEntity* project)
    : entity(world)
    , project(project)
{
    tag(entity, this);
}

// The scene receives `this` while the project is still being built, which works because
// SceneEntity's constructor only stores the pointer.
ProjectEntity::ProjectEntity(ecs::World& world, ApplicationEntity* application)
    : entity(world)
    , application(application)
    , scene(std::make_unique<SceneEntity>(world, this))
{
    tag(entity, this);
}

std::pair<int32_t, int32_t> meshTile(const aiMesh* mesh)
{
    // The mean is undefined without a first face with indices: such meshes lie on the first tile.
    if (!mesh || mesh->mNumFaces == 0 || !mesh->mFaces || !mesh->HasTextureCoords(0))
        return { 0, 0 };
    const aiFace& face = mesh->mFaces[0];
    if (face.mNumIndices == 0 || !face.mIndices)
        return { 0, 0 };
    float sumU = 0.f;
    float sumV = 0.f;
    for (unsigned i = 0; i < face.mNumIndices; ++i) {
        const unsigned index = face.mIndices[i];
        if (index >= mesh->mNumVertices)
            return { 0, 0 };
        sumU += mesh->mTextureCoords[0][index].x;
        sumV += mesh->mTextureCoords[0][index].y;
    }
    const float count = float(face.mNumIndices);
    // A bare cast would round towards zero: a mean u of -0.25 lies on tile -1, but the cast alone
    // would give 0. Corners at u 1.0, 1.0 and 1.6 have the mean 1.2 and give tile 1.
    return { int32_t(std::floor(sumU / count)), int32_t(std::floor(sumV / count)) };
}

void rebuildDocumentEntities(ApplicationEntity& application, const Object& documentRoot, AbstractResource* scene)
{
    const DataHandle<DataDocument> document(documentRoot);
    // Called for its type check alone, ahead of the reset, so that a bad root leaves the previous
    // project in place.
    document.typed();
    ecs::World& world = *application.world;
    // Without this reset, the assignment below would construct the new project while the old one's
    // entities were still in the world.
    application.project.reset();
    application.project = std::make_unique<ProjectEntity>(world, &application);
    ProjectEntity& project = *application.project;
    give(project.entity, document);

    // Points into the texture sets' deques, whose elements stay put while they grow. emplace keeps
    // the first entry for a key, so if two texture sets share a uid and a tile position, meshes go
    // to the set listed first.
    std::unordered_map<TileKey, UVTileEntity*, TileKeyHash> tiles;
    std::vector<uint64_t> shaderIds;
    uint64_t largestShaderId = 0;
    for (auto [it, end] = documentRoot.objects("materials"); it != end; ++it) {
        const Object material = *it;
        if (!MaterialPresenter(material).isUsed())
            continue;
        const DataHandle<DataMaterial> handle(material);
        largestShaderId = std::max(largestShaderId, handle->shaderId);
        // Grows in step with project.textureSets, so index i means the same texture set in the
        // linking loop below.
        shaderIds.push_back(handle->shaderId);
        TextureSetEntity& textureSet = project.textureSets.emplace_back(world, handle);
        const uint64_t uid = handle->sceneMaterialUID;
        if (handle->useUVTiles) {
            for (std::size_t i = 0, count = material.arraySize("uvTiles"); i < count; ++i) {
                const DataHandle<DataUVTile> tile(material.getStructAt("uvTiles", int32_t(i)));
                if (!tile->active)
                    continue;
                UVTileEntity& record = textureSet.tiles.emplace_back(world, tile);
                tiles.emplace(TileKey { tile->indices.x(), tile->indices.y(), uid }, &record);
            }
        } else {
            const DataHandle<DataUVTile> tile(documentRoot.context()->createStruct("DataUVTile"));
            UVTileEntity& record = textureSet.tiles.emplace_back(world, tile);
            tiles.emplace(TileKey { 0, 0, uid }, &record);
        }
    }

    // Has to wait until the largest id is known. Ids 0 and 3 make four shaders, of which 1 and 2
    // have no texture set; with no texture set at all, `<=` still makes one.
    for (uint64_t i = 0; i <= largestShaderId; ++i)
        project.shaders.emplace_back(world);
    for (std::size_t i = 0; i < project.textureSets.size(); ++i)
        project.textureSets[i].linkTo(&project.shaders[std::size_t(shaderIds[i])]);

    auto* sceneResource = qobject_cast<ResourceScene*>(scene);
    WeakRef<ResourceScene> sceneRef;
    if (sceneResource && sceneResource->hasSelfReference())
        sceneRef = WeakRef<ResourceScene>(sceneResource->selfReference().block(), sceneResource);
    // Given before the early return, so the scene entity carries the component even when the
    // reference is empty.
    give(project.scene->entity, sceneRef);
    if (!sceneResource)
        return;

    // Held until the function returns, since the loop reads the imported meshes and materials
    // throughout.
    QReadLocker locker(sceneResource->readWriteLock());
    const aiScene* imported = sceneResource->scene();
    if (!imported)
        return;
    for (unsigned m = 0; m < imported->mNumMeshes; ++m) {
        const aiMesh* mesh = imported->mMeshes[m];
        MeshEntity& record = project.scene->meshes.emplace_back(world, Scene3D::MeshWrapper { imported, mesh });
        const aiMaterial* material
            = mesh->mMaterialIndex < imported->mNumMaterials ? imported->mMaterials[mesh->mMaterialIndex] : nullptr;
        const uint64_t uid = material ? ScenePreparation::materialUid(material) : 0;
        const auto [u, v] = meshTile(mesh);
        auto found = tiles.find(TileKey { u, v, uid });
        // A mesh at (1, 0) whose texture set does not use UV tiles, or has that tile inactive,
        // falls back to (0, 0) of the same uid. If that is absent too, the mesh stays unlinked.
        if (found == tiles.end())
            found = tiles.find(TileKey { 0, 0, uid });
        if (found != tiles.end())
            record.linkTo(found->second);
    }
}

} // namespace Qvx
