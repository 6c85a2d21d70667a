/*
 * Gathers, once per texture set and frame, what the renderers need to find triangles: meshes with
 * their polygon starts, collision data and spatial queries. The constructor resolves the scene
 * material to an index, and that one index then selects both the meshes and the collision data.
 * The ray, box and UV point queries are built there, the other two on first use. Each lookup first
 * tests that its query exists, so a material without collision data gives empty results instead of
 * failing.
 */
#include "paintengine/src/mirrors/EngineTextureSetContext.h"

#include "log/src/LogManager.h"
#include "paintdata/src/DataDocument.h"
#include "paintengine/src/core/EngineLogChannels.h"
#include "paintengine/src/mirrors/EngineDocument.h"
#include "paintengine/src/mirrors/EngineFrameContext.h"
#include "paintengine/src/mirrors/EngineMaterial.h"
#include "renderer/src/CollisionMesh.h"

#include <algorithm>
#include <assimp/scene.h>

namespace Qvx::PaintEngine {

namespace {

// The polygon starts of a scene mesh, one flag per face; empty (every face its own polygon) when the frame
// carries none or they do not match the mesh.
QVector<uint8_t> polygonStartsOf(const EngineFrameContext::RequestHead& head, const aiMesh* mesh)
{
    if (!head.scene || !head.polygonStarts)
        return {};
    // The mesh is found by address because the flag arrays run parallel to scene->mMeshes: the
    // position of the match is also the index into polygonStarts.
    for (unsigned i = 0; i < head.scene->mNumMeshes; ++i) {
        if (head.scene->mMeshes[i] != mesh)
            continue;
        if (int(i) >= head.polygonStarts->size())
            return {};
        const QVector<uint8_t>& starts = (*head.polygonStarts)[int(i)];
        // A mesh of 12 faces needs exactly 12 flags; with 11 or 13 the whole array is dropped,
        // since the flags could no longer be paired with faces.
        return starts.size() == int(mesh->mNumFaces) ? starts : QVector<uint8_t> {};
    }
    return {};
}

} // namespace

EngineTextureSetContext::EngineTextureSetContext(EngineFrameContext& frame, EngineMaterial& textureSet)
    : frame_(&frame)
    , textureSet_(&textureSet)
{
    const PaintData::DataMaterial& settings = textureSet.settings();
    sceneMaterialUID_ = settings.sceneMaterialUID;
    if (const EngineDocument* document = textureSet.document())
        tangentSpaceMode_ = int32_t(document->copy().tangentSpaceMode);

    const QList<MaterialInfo>& table = frame.sceneMaterials();
    // An index of 0 can mean the first record, a missing material or an empty table, so the table
    // is tested for emptiness before the index is used.
    sceneMaterialIndex_ = findSceneMaterial(sceneMaterialUID_, settings.sceneMaterialName);

    // A scene without any material leaves nothing to read at index 0: no meshes, no collision data.
    hasSceneMaterial_ = !table.isEmpty();
    if (hasSceneMaterial_) {
        for (const aiMesh* mesh : table[int(sceneMaterialIndex_)].meshes)
            meshes_.addMesh(mesh, polygonStartsOf(frame.requestHead(), mesh));
        // Collision materials are read at the scene table's index, so both must keep the same
        // order. The pointer is borrowed: the frame's collision mesh must outlive this context and
        // its queries.
        const CollisionMesh* collision = frame.requestHead().collisionMeshes;
        if (collision && sceneMaterialIndex_ < collision->materials().size())
            collisionMesh_ = collision->materials()[sceneMaterialIndex_].get();
    }
    if (collisionMesh_) {
        rayQuery_.emplace(*collisionMesh_);
        boxQuery_.emplace(*collisionMesh_);
        uvPointQuery_.emplace(*collisionMesh_);
    }
    resolutionLog2X_ = settings.resolutionLog2.x();
    resolutionLog2Y_ = settings.resolutionLog2.y();
}

uint32_t EngineTextureSetContext::findSceneMaterial(uint64_t key, const std::string& name) const
{
    const QList<MaterialInfo>& table = frame_->sceneMaterials();
    // The search needs the table in ascending uid order. With uids 3, 7 and 9, key 7 gives index
    // 1, while key 8 stops at 9, fails the equality test and is reported as missing.
    const auto it = std::lower_bound(
        table.begin(), table.end(), key, [](const MaterialInfo& info, uint64_t uid) { return info.uid < uid; });
    if (it != table.end() && it->uid == key)
        return uint32_t(it - table.begin());
    logError(EngineLogChannels::kEngineRenderMaterialArgs,
        QStringLiteral("Material '") + QString::fromStdString(name) + QStringLiteral("' not present in scene 3D"));
    return 0;
}

EngineTextureSetContext::~EngineTextureSetContext()
{
    uvRectQuery_.reset();
    planesQuery_.reset();
    uvPointQuery_.reset();
    boxQuery_.reset();
    rayQuery_.reset();
}

MeshPlanesQuery* EngineTextureSetContext::planesQuery()
{
    // Without collision data the optional stays empty, so callers must be ready for null on every
    // call.
    if (!planesQuery_ && collisionMesh_)
        planesQuery_.emplace(*collisionMesh_);
    return planesQuery_ ? &*planesQuery_ : nullptr;
}

MeshUvRectQuery* EngineTextureSetContext::uvRectQuery()
{
    if (!uvRectQuery_ && collisionMesh_)
        uvRectQuery_.emplace(*collisionMesh_);
    return uvRectQuery_ ? &*uvRectQuery_ : nullptr;
}

std::optional<FaceHit> EngineTextureSetContext::castRay(const Eigen::Vector3f& origin, const Eigen::Vector3f& direction)
{
    if (!rayQuery_)
        return std::nullopt;
    return rayQuery_->query(origin, direction);
}

TriangleRange EngineTextureSetContext::trianglesInBox(const Eigen::Vector3f& min, const Eigen::Vector3f& max)
{
    if (!boxQuery_)
        return {};
    return boxQuery_->query(min, max);
}

MeshUvPointQuery::Records EngineTextureSetContext::trianglesAtUv(const Eigen::Vector2f& point)
{
    if (!uvPointQuery_)
        return MeshUvPointQuery::Records();
    return uvPointQuery_->query(point);
}

TriangleRange EngineTextureSetContext::trianglesInPlanes(const MeshPlanesQuery::Plane* planes, uint32_t count)
{
    MeshPlanesQuery* query = planesQuery();
    if (!query)
        return {};
    return query->query(planes, count);
}

TriangleRange EngineTextureSetContext::trianglesInUvRect(
    const Eigen::Vector2f& center, const Eigen::Vector2f& halfExtents)
{
    MeshUvRectQuery* query = uvRectQuery();
    if (!query)
        return {};
    // Centre and half size become minimum and maximum corners: centre (0.5, 0.5) with half extents
    // (0.25, 0.1) asks for 0.25, 0.4, 0.75, 0.6.
    return query->query(center.x() - halfExtents.x(), center.y() - halfExtents.y(), center.x() + halfExtents.x(),
        center.y() + halfExtents.y());
}

} // namespace Qvx::PaintEngine
