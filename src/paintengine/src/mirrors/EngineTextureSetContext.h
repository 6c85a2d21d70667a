#pragma once

// Where the renderers of one texture set draw during one frame: the texture-set mirror, its scene material and
// that material's meshes, the collision data of the material with the queries run against it, and the
// texture-set resolution. Owned by the frame's EngineFrameContext and gone with it, so nothing here survives a
// frame. A scene without materials gives a context with no meshes and no collision data, whose queries find
// nothing.
//
// Engine thread only, inside one frame.

#include "renderer/src/MeshQueries.h"
#include "resources/src/MeshBuffers.h"

#include <Eigen/Core>
#include <cstdint>
#include <optional>
#include <string>

namespace Qvx {
class MeshOptStruct;
}

namespace Qvx::PaintEngine {

class EngineFrameContext;
class EngineMaterial;

class alignas(16) EngineTextureSetContext
{
public:
    // Looks the texture set's scene material up in the frame's table (the first record, after a message on
    // "EngineRenderMaterialArgs", when it is missing), gathers its meshes and builds the ray, box and UV point
    // queries over its collision data.
    EngineTextureSetContext(EngineFrameContext& frame, EngineMaterial& textureSet);
    // Queries in reverse order of construction, then the meshes.
    ~EngineTextureSetContext();
    EngineTextureSetContext(const EngineTextureSetContext&) = delete;
    EngineTextureSetContext& operator=(const EngineTextureSetContext&) = delete;

    // The index of the scene material `key` in the frame's sorted table; 0, after the message, when it is missing.
    uint32_t findSceneMaterial(uint64_t key, const std::string& name) const;

    EngineFrameContext& frame() const { return *frame_; }
    EngineMaterial& textureSet() const { return *textureSet_; }
    uint64_t sceneMaterialUID() const { return sceneMaterialUID_; }
    int32_t tangentSpaceMode() const { return tangentSpaceMode_; }
    uint32_t sceneMaterialIndex() const { return sceneMaterialIndex_; }
    // False when the scene has no material at all: no meshes, no collision data.
    bool hasSceneMaterial() const { return hasSceneMaterial_; }
    const MeshBuffers& meshes() const { return meshes_; }
    const MeshOptStruct* collisionMesh() const { return collisionMesh_; }
    int32_t resolutionLog2X() const { return resolutionLog2X_; }
    int32_t resolutionLog2Y() const { return resolutionLog2Y_; }

    // The query holders; null without collision data. The planes and UV-rectangle queries are built on first
    // request and kept for the frame.
    MeshRayQuery* rayQuery() { return rayQuery_ ? &*rayQuery_ : nullptr; }
    MeshBoxQuery* boxQuery() { return boxQuery_ ? &*boxQuery_ : nullptr; }
    MeshUvPointQuery* uvPointQuery() { return uvPointQuery_ ? &*uvPointQuery_ : nullptr; }
    MeshPlanesQuery* planesQuery();
    MeshUvRectQuery* uvRectQuery();
    bool hasPlanesQuery() const { return planesQuery_.has_value(); }
    bool hasUvRectQuery() const { return uvRectQuery_.has_value(); }

    // The queries themselves; without collision data they find nothing.
    std::optional<FaceHit> castRay(const Eigen::Vector3f& origin, const Eigen::Vector3f& direction);
    TriangleRange trianglesInBox(const Eigen::Vector3f& min, const Eigen::Vector3f& max);
    MeshUvPointQuery::Records trianglesAtUv(const Eigen::Vector2f& point);
    TriangleRange trianglesInPlanes(const MeshPlanesQuery::Plane* planes, uint32_t count);
    TriangleRange trianglesInUvRect(const Eigen::Vector2f& center, const Eigen::Vector2f& halfExtents);

private:
    EngineFrameContext* frame_;
    EngineMaterial* textureSet_;
    uint64_t sceneMaterialUID_ = 0;
    int32_t tangentSpaceMode_ = 0;
    uint32_t sceneMaterialIndex_ = 0;
    bool hasSceneMaterial_ = false;
    MeshBuffers meshes_;
    const MeshOptStruct* collisionMesh_ = nullptr;
    std::optional<MeshRayQuery> rayQuery_;
    std::optional<MeshBoxQuery> boxQuery_;
    std::optional<MeshUvPointQuery> uvPointQuery_;
    int32_t resolutionLog2X_ = 0;
    int32_t resolutionLog2Y_ = 0;
    std::optional<MeshPlanesQuery> planesQuery_;
    std::optional<MeshUvRectQuery> uvRectQuery_;
};

} // namespace Qvx::PaintEngine
