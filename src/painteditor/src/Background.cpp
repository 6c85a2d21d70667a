/*
 * Registers two background renderables in an ECS world, one for 3-D and one for 2-D, and keeps
 * their colours and the 2-D tile marks up to date. For a split mesh, setScene groups the UV tiles
 * by material uid; onEditedStackChanged then goes from the stack to its parent texture set and
 * that set's uid, and marks the tiles stored under it. Marks are placed relative to the lowest
 * tile of the whole mesh, so the bounds must be complete before marking starts. Colours come from
 * a separate source, whose change signal leads to updateColors.
 */
#include "painteditor/src/Background.h"

#include "datautils/src/MaterialPresenter.h"
#include "k7applicationstate/src/K7AppState.h"
#include "k7widgets/src/Style.h"
#include "painteditor/src/BackgroundColorSource.h"
#include "renderer/src/BackgroundRenderable.h"
#include "renderer/src/Handle.h"
#include "renderer/src/Mask.h"
#include "renderer/src/ScopedEntity.h"
#include "renderer/src/Transform.h"
#include "renderer/src/Transform2D.h"
#include "renderer/src/World.h"
#include "resources/src/ResourceLockGuard.h"
#include "resources/src/ResourceScene.h"
#include "resources/src/importer/ScenePreparation.h"

#include <Eigen/Geometry>
#include <array>
#include <assimp/scene.h>
#include <boost/container/small_vector.hpp>
#include <cmath>
#include <unordered_map>

namespace Qvx {

namespace {

// One UV tile: the integer parts of V (row) and U (column).
struct TileCoord
{
    // V is declared first, so braces take { v, u }, whereas TileBounds and markTile take u first.
    int32_t v = 0;
    int32_t u = 0;
};

// (u, v) of the lowest tile to the exclusive (u + 1, v + 1) of the highest; empty without tiles.
using TileBounds = Eigen::AlignedBox<int32_t, 2>;

// The tiles of one mesh material in discovery order, duplicates kept.
struct UdimTileSet
{
    boost::container::small_vector<TileCoord, 10> tiles;
    TileBounds bounds;

    void add(const TileCoord& tile)
    {
        tiles.push_back(tile);
        // Eigen starts a box empty, with its minimum above its maximum, so the first tile needs no
        // special case.
        bounds.extend(TileBounds(Eigen::Vector2i(tile.u, tile.v), Eigen::Vector2i(tile.u + 1, tile.v + 1)));
    }
};

// The tile of a mesh split per tile, from the mean UV of its first face. A mesh without a face, indices or UV set
// 0 (or with an index past its vertices) counts in tile (0, 0), the square every mesh has.
TileCoord meshTile(const aiMesh& mesh)
{
    if (mesh.mNumFaces == 0 || !mesh.mTextureCoords[0])
        return TileCoord();
    const aiFace& face = mesh.mFaces[0];
    if (face.mNumIndices == 0 || !face.mIndices)
        return TileCoord();
    float sumU = 0.f;
    float sumV = 0.f;
    for (unsigned i = 0; i < face.mNumIndices; ++i) {
        const unsigned index = face.mIndices[i];
        if (index >= mesh.mNumVertices)
            return TileCoord();
        sumU += mesh.mTextureCoords[0][index].x;
        sumV += mesh.mTextureCoords[0][index].y;
    }
    const float count = float(face.mNumIndices);
    // The mean stays inside the tile even when corners sit on its border: U values 1, 2 and 2
    // average to 1.67, which floors to 1, while a corner at 2 alone would give tile 2. Unlike a
    // plain cast, floor sends -0.5 to tile -1.
    return TileCoord { int32_t(std::floor(sumV / count)), int32_t(std::floor(sumU / count)) };
}

// Adds one tile for each mesh that uses the material. Uid 0 matches nothing, because meshes whose
// material has uid 0 are skipped.
UdimTileSet computeMaterialTiles(const aiScene& scene, uint64_t uid)
{
    UdimTileSet set;
    for (unsigned m = 0; m < scene.mNumMeshes; ++m) {
        const aiMesh* mesh = scene.mMeshes[m];
        if (!mesh || mesh->mMaterialIndex >= scene.mNumMaterials)
            continue;
        const uint64_t meshUid = ScenePreparation::materialUid(scene.mMaterials[mesh->mMaterialIndex]);
        if (meshUid == 0 || meshUid != uid)
            continue;
        set.add(meshTile(*mesh));
    }
    return set;
}

// Alpha is set to 1, whatever the colour holds.
std::array<float, 4> rgba(const QColor& color)
{
    return { { float(color.redF()), float(color.greenF()), float(color.blueF()), 1.f } };
}

} // namespace

struct Background::Impl_
{
    explicit Impl_(ecs::World& world)
        : entity3D(world)
        , entity2D(world)
    {
    }

    std::unordered_map<uint64_t, UdimTileSet> tilesByMaterial;
    // Spans the tiles of all materials and gives the origin for the marks; used for split meshes
    // only.
    TileBounds tileBounds;
    // Declared before the entities: members are destroyed in reverse order, so the entities that
    // refer to the renderables go first.
    BackgroundRenderable renderable3D;
    BackgroundRenderable renderable2D;
    ecs::ScopedEntity entity3D;
    ecs::ScopedEntity entity2D;
    bool splitMeshesPerUdim = false;
    // Not owned through this pointer: the caller's source, the installed one, or a default that is
    // a Qt child of the Background.
    BackgroundColorSource* colors = nullptr;
};

Background::Background(ecs::World* world, QObject* parent, BackgroundColorSource* colors)
    : QObject(parent)
    , impl_(std::make_unique<Impl_>(*world))
{
    Impl_& d = *impl_;
    if (!colors)
        colors = BackgroundColorSource::installed();
    // The choice is made once, here. A source installed later does not reach this background.
    d.colors = colors ? colors : new BackgroundColorSource(this);
    ecs::Registry& registry = world->registry;
    using RenderableHandle = ecs::Handle<K7Renderer::Renderable>;
    // The borrowed handles point into Impl_, so it must keep its address for as long as the
    // entities exist.
    registry.emplace<RenderableHandle>(d.entity3D.entity(), RenderableHandle::borrowed(&d.renderable3D));
    registry.emplace<ecs::Mask>(d.entity3D.entity(), uint32_t(ecs::Scene3D));
    registry.emplace<ecs::Transform<>>(d.entity3D.entity());
    registry.emplace<RenderableHandle>(d.entity2D.entity(), RenderableHandle::borrowed(&d.renderable2D));
    registry.emplace<ecs::Mask>(d.entity2D.entity(), uint32_t(ecs::Scene2D));
    registry.emplace<ecs::Transform2D>(d.entity2D.entity());
    // Neither checker nor grid is on until setScene sets the flags.
    d.renderable2D.setFlags(0);
    if (K7AppState* state = K7AppState::instance())
        connect(state, &K7AppState::editedStackChanged, this, &Background::onEditedStackChanged);
    connect(d.colors, &BackgroundColorSource::backgroundColorChanged, this, &Background::updateColors);
    updateColors();
}

Background::~Background()
{
    impl_->entity2D.reset();
    impl_->entity3D.reset();
}

void Background::setScene(ResourceScene* scene)
{
    Impl_& d = *impl_;
    d.renderable2D.clearTiles();
    // Set before the early returns, so a null scene, or one without imported data, ends with the
    // checker flag on and no marked tile.
    d.renderable2D.setFlags(BackgroundRenderable::Checker);
    if (!scene)
        return;
    // Held to the end of the function, as the imported scene is walked below.
    const ResourceLockGuard guard(ResourceLockGuard::Read, scene);
    const aiScene* imported = scene->scene();
    if (!imported)
        return;
    d.splitMeshesPerUdim = scene->metaData(SceneKeys::splitMeshesPerUdim(), false).toBool();
    if (d.splitMeshesPerUdim) {
        d.tileBounds.setEmpty();
        for (uint64_t uid : scene->materialUids()) {
            UdimTileSet set = computeMaterialTiles(*imported, uid);
            // Has to come before the set is moved into the map. A uid without meshes has empty
            // bounds, which leave the total as it is.
            d.tileBounds.extend(set.bounds);
            d.tilesByMaterial[uid] = std::move(set);
        }
        // Without tiles the board is the unit square, unmarked.
        if (d.tileBounds.isEmpty())
            d.renderable2D.setTileCount(1, 1);
        else
            d.renderable2D.setTileCount(d.tileBounds.max().x() - d.tileBounds.min().x() + 1,
                d.tileBounds.max().y() - d.tileBounds.min().y() + 1);
        d.renderable2D.setFlags(BackgroundRenderable::Checker | BackgroundRenderable::Grid);
    } else {
        d.renderable2D.setTileCount(1, 1);
        // This mark stays when the edited stack changes, because onEditedStackChanged returns
        // early for meshes that are not split.
        d.renderable2D.markTile(0, 0);
    }
    const K7AppState* state = K7AppState::instance();
    // Marks the tiles for the current stack at once instead of waiting for the next signal; a null
    // stack marks none.
    onEditedStackChanged(state ? state->editedStack() : Object());
}

void Background::updateColors()
{
    Impl_& d = *impl_;
    for (BackgroundRenderable* renderable : { &d.renderable3D, &d.renderable2D }) {
        // The bottom colour is the main one and the top colour the alternative. When both are
        // equal, as in the defaults, no gradient is visible.
        renderable->setColor(rgba(d.colors->bottomBackgroundColor()));
        renderable->setAltColor(rgba(d.colors->topBackgroundColor()));
    }
    d.renderable2D.setCheckerColor(rgba(QColor(51, 51, 51)));
    d.renderable2D.setSelectionColor(rgba(Style::roleColor(1)));
    d.renderable2D.setGridColor(rgba(QColor(64, 64, 64)));
}

void Background::onEditedStackChanged(const Object& stack)
{
    Impl_& d = *impl_;
    if (!d.splitMeshesPerUdim)
        return;
    const Object textureSet = stack.isNull() ? Object() : stack.parent();
    const uint64_t uid = textureSet.isNull() ? 0 : MaterialPresenter(textureSet).sceneMaterialUid();
    // For an unknown uid operator[] adds an empty set, so a stack without a texture set (uid 0),
    // or one whose material has no mesh, ends with no marked tile.
    const UdimTileSet set = d.tilesByMaterial[uid];
    d.renderable2D.clearTiles();
    // Shifts the tile to the board's origin: with a lowest tile of u 1, v 0, the tile u 3, v 1 is
    // marked at (2, 1).
    for (const TileCoord& tile : set.tiles)
        d.renderable2D.markTile(uint32_t(tile.u - d.tileBounds.min().x()), uint32_t(tile.v - d.tileBounds.min().y()));
}

BackgroundRenderable& Background::renderable3D() const
{
    return impl_->renderable3D;
}

BackgroundRenderable& Background::renderable2D() const
{
    return impl_->renderable2D;
}

} // namespace Qvx
