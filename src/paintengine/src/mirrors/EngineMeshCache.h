#pragma once

// A texture set's mesh as everything the renderers need of it, built once and kept in the texture-set mirror
// until the "VRAM Mesh buffers" budget or a scene change drops it: the GPU mesh with its CPU copies, the
// stamp geometry, the six mesh maps drawn in UV space (position, normal, tangent, bitangent, texel density,
// coverage) with their read-back images, the block bounds of the position map, the connected parts by
// position and by UV, and the slot of the pad-map pair. Dropped caches wait on the back end's
// deferred-deletion queue, whose element type is EngineDumpBase.
//
// Engine GL thread only: construction and destruction make and delete GL objects.

#include "image/src/Surface.h"
#include "paintengine/src/core/EngineSurfaceRef.h"
#include "paintengine/src/mirrors/EngineMeshBuffers.h"
#include "paintengine/src/mirrors/EngineMeshCacheBase.h"
#include "paintengine/src/mirrors/EngineMeshElementsBase.h"
#include "paintengine/src/mirrors/EngineMeshStampGeometry.h"
#include "paintengine/src/mirrors/EngineMeshUvRaster.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

namespace Qvx {
class MeshBuffers;
}

namespace Qvx::PaintEngine {

class EngineFrameContext;
class EngineRenderContext;
class EngineSurfacePool;
class EngineTextureSetContext;

// The base of what the deferred-deletion queue holds.
using EngineDumpBase = EngineDeferredObject;

// The bytes a cache built from these meshes will take: the stamp geometry's estimate, 56 a vertex, 12 a
// triangle; known before anything is allocated.
uint64_t meshCacheEstimate(uint64_t vertexCount, uint64_t triangleCount);
uint64_t meshCacheEstimate(const MeshBuffers& meshes);

// Drops idle mesh caches until a cache of `newCacheBytes` fits the budget: the frame's own rule
// (EngineFrameContext::fitMeshBudget), never a cache of a texture set the frame renders.
void trimMeshCaches(EngineFrameContext& frame, uint64_t newCacheBytes);

class EngineMeshCache : public EngineMeshCacheBase
{
public:
    // Mesh-map kinds, in slot order.
    enum MeshMapKind : int
    {
        PositionMap = 0,
        NormalMap = 1,
        TangentMap = 2,
        BitangentMap = 3,
        TexelDensityMap = 4,
        CoverageMap = 5,
        MeshMapCount = 6,
    };
    struct MeshMapSlot
    {
        EngineSurfaceRef surface;
        Image::Surface image;
    };

    // The mesh buffers, then the stamp geometry over them; what was built is destroyed when a step throws.
    EngineMeshCache(uint64_t frameNumber, const MeshBuffers& meshes);
    EngineMeshCache(uint64_t frameNumber, std::unique_ptr<EngineMeshBuffers> buffers);
    // The image, the pad maps, the elements (UV, position), the bounds levels, the mesh-map slots from 5 down
    // to 0 (image, then surface), the stamp geometry and last the mesh buffers.
    ~EngineMeshCache() override;

    // The texture set's cache, made (after the budget made room for it) when it has none, and stamped with
    // the frame number; null when the back end builds no caches or builds another kind.
    static EngineMeshCache* acquire(EngineTextureSetContext& context);
    // The pad-map pair (index map, record map) at the texture set's resolution, built on first request and
    // rebuilt when the resolution changes; null without a cache or for a size the maps cannot hold.
    static EngineMeshMaps* acquirePadMaps(EngineTextureSetContext& context);
    // Lets a back end build these caches for its texture sets.
    static void installFactory(
        std::function<std::unique_ptr<EngineMeshCacheBase>(const EngineTextureSetContext&)>& build,
        std::function<uint64_t(const EngineTextureSetContext&)>& estimate);

    // Vertex bytes, index bytes and the element stream; maps, pad maps and images are not counted.
    uint64_t byteSize() const override;

    uint64_t lastUseFrame = 0;
    // Unique in the process: tells a rebuilt cache from the one before it.
    uint64_t serial() const { return serial_; }

    EngineMeshBuffers& meshBuffers() { return *buffers_; }
    EngineMeshStampGeometry& stampGeometry() { return *stampGeometry_; }
    EngineMeshElementsPos& elementsPos() { return elementsPos_; }
    EngineMeshElementsUv& elementsUv() { return elementsUv_; }
    Image::Surface& image() { return image_; }

    // Mesh map `kind` at 2^log2Width x 2^log2Height, drawn into its slot when the slot is empty or holds
    // another size. Null for an unknown kind or an empty mesh.
    EngineSurfaceRef meshMap(
        EngineRenderContext& context, EngineSurfacePool& pool, int kind, int32_t log2Width, int32_t log2Height);
    MeshMapSlot& meshMapSlot(int kind) { return meshMaps_[size_t(kind)]; }

    // The block bounds of the position map at a resolution; a query at another resolution empties them first.
    EngineMeshBlockBounds& boundsLevels() { return bounds_; }
    const EngineMeshBoundsImage& boundsLevel(
        EngineRenderContext& context, EngineSurfacePool* pool, int level, int32_t log2Width, int32_t log2Height);
    bool boundsReady() const { return !bounds_.level16_.isEmpty(); }
    std::pair<int32_t, int32_t> boundsKey() const { return { bounds_.keyLog2Width, bounds_.keyLog2Height }; }

private:
    void build();

    uint64_t serial_;
    std::unique_ptr<EngineMeshBuffers> buffers_;
    std::unique_ptr<EngineMeshStampGeometry> stampGeometry_;
    std::array<MeshMapSlot, MeshMapCount> meshMaps_;
    EngineMeshBlockBounds bounds_;
    EngineMeshElementsPos elementsPos_;
    EngineMeshElementsUv elementsUv_;
    Image::Surface image_;
};

} // namespace Qvx::PaintEngine
