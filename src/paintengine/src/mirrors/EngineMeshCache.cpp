/*
 * Builds a texture set's mesh cache and fills its UV-space maps and position bounds on demand. A
 * back end gets its build and estimate functions from installFactory(); acquire() then fetches the
 * cache and stamps it with the current frame, and acquirePadMaps() builds on that. Mesh maps and
 * bounds are drawn from the raster record of the mesh buffers, so those buffers are made first and
 * destroyed last.
 */
#include "paintengine/src/mirrors/EngineMeshCache.h"

#include "paintengine/src/core/EngineRenderContext.h"
#include "paintengine/src/core/EngineSurface.h"
#include "paintengine/src/core/EngineSurfacePool.h"
#include "paintengine/src/mirrors/EngineFrameContext.h"
#include "paintengine/src/mirrors/EngineMaterial.h"
#include "paintengine/src/mirrors/EngineMeshCacheAccess.h"
#include "paintengine/src/mirrors/EnginePadMaps.h"
#include "paintengine/src/mirrors/EngineTextureSetContext.h"
#include "resources/src/MeshBuffers.h"

#include <algorithm>
#include <atomic>

namespace Qvx::PaintEngine {

// For 100 vertices and 200 triangles this is 5600 + 2400 = 8000 bytes plus the element stream's
// capacity.
uint64_t meshCacheEstimate(uint64_t vertexCount, uint64_t triangleCount)
{
    return elementStreamCapacity(triangleCount) + 56 * vertexCount + 12 * triangleCount;
}

uint64_t meshCacheEstimate(const MeshBuffers& meshes)
{
    return meshCacheEstimate(meshes.vertexCount(), meshes.faceCount());
}

namespace {

// The increment is atomic, so two threads cannot draw the same number; the first serial is 1.
uint64_t nextSerial()
{
    static std::atomic<uint64_t> serial { 0 };
    return ++serial;
}

} // namespace

void trimMeshCaches(EngineFrameContext& frame, uint64_t newCacheBytes)
{
    frame.fitMeshBudget(newCacheBytes);
}

EngineMeshCache::EngineMeshCache(uint64_t frameNumber, const MeshBuffers& meshes)
    : EngineMeshCache(frameNumber, EngineMeshBuffers::fromMeshes(meshes))
{
}

// Members initialise in declaration order, and the stamp geometry dereferences buffers_, so
// buffers_ must stay declared before it and must not be null.
EngineMeshCache::EngineMeshCache(uint64_t frameNumber, std::unique_ptr<EngineMeshBuffers> buffers)
    : lastUseFrame(frameNumber)
    , serial_(nextSerial())
    , buffers_(std::move(buffers))
    , stampGeometry_(std::make_unique<EngineMeshStampGeometry>(*buffers_))
    , elementsPos_(buffers_.get())
    , elementsUv_(buffers_.get())
{
}

EngineMeshCache::~EngineMeshCache()
{
    image_ = Image::Surface();
    // The pair is reached through the base class, so it is released by hand here, ahead of this
    // class's own members.
    EngineMeshMaps& pad = meshMaps();
    pad.first = EngineSurfaceRef();
    pad.second = EngineSurfaceRef();
    // The members go in reverse order of declaration: elements, bounds, mesh-map slots 5 to 0, stamp
    // geometry, mesh buffers.
}

EngineMeshCache* EngineMeshCache::acquire(EngineTextureSetContext& context)
{
    // The cast gives null both for no cache and for a cache of another kind, and then nothing is
    // stamped.
    auto* cache = dynamic_cast<EngineMeshCache*>(acquireMeshCache(context));
    if (cache)
        cache->lastUseFrame = context.frame().frameNumber;
    return cache;
}

EngineMeshMaps* EngineMeshCache::acquirePadMaps(EngineTextureSetContext& context)
{
    EngineMeshCache* cache = acquire(context);
    EngineMeshMaps* pair = acquireMeshMaps(context);
    if (!cache || !pair)
        return pair;
    // Clamping keeps the shift within a signed 32-bit value: 10 gives 1024, and anything above 30
    // is treated as 30.
    const EngineVec2i size { int32_t(1) << std::clamp(context.resolutionLog2X(), 0, 30),
        int32_t(1) << std::clamp(context.resolutionLog2Y(), 0, 30) };
    // The first map's size stands for the pair, so the two must always be rebuilt together.
    if (pair->first && pair->first->size() == size)
        return pair;
    // A size the maps cannot hold: no maps, and the caller converts without padding.
    if (!buildPadMaps(*pair, context))
        return nullptr;
    return pair;
}

void EngineMeshCache::installFactory(
    std::function<std::unique_ptr<EngineMeshCacheBase>(const EngineTextureSetContext&)>& build,
    std::function<uint64_t(const EngineTextureSetContext&)>& estimate)
{
    // Neither function captures anything; meshes and frame number are read from the context at
    // call time, so one installation serves every texture set of the back end.
    build = [](const EngineTextureSetContext& context) -> std::unique_ptr<EngineMeshCacheBase> {
        return std::make_unique<EngineMeshCache>(context.frame().frameNumber, context.meshes());
    };
    estimate = [](const EngineTextureSetContext& context) { return meshCacheEstimate(context.meshes()); };
}

uint64_t EngineMeshCache::byteSize() const
{
    return buffers_->byteSize() + stampGeometry_->elementStreamByteSize();
}

EngineSurfaceRef EngineMeshCache::meshMap(
    EngineRenderContext& context, EngineSurfacePool& pool, int kind, int32_t log2Width, int32_t log2Height)
{
    if (kind < 0 || kind >= MeshMapCount || buffers_->triangleCount() == 0)
        return {};
    MeshMapSlot& slot = meshMaps_[size_t(kind)];
    // Unlike in acquirePadMaps(), the exponents are not clamped, so callers must pass 0 to 30.
    const EngineVec2i size { int32_t(1) << log2Width, int32_t(1) << log2Height };
    if (slot.surface && slot.surface->size() == size)
        return slot.surface;
    EngineMeshUvRaster raster(&context, &pool, &buffers_->rasterElements(), log2Width, log2Height);
    // Slot order: position, normal, tangent, bitangent, texel density, coverage.
    using Draw = OglUtils::OglTexture (*)(EngineMeshUvRaster&);
    // Indexed by `kind`, so the order must match MeshMapKind; a new kind needs its function at the
    // same position.
    static constexpr Draw kDraws[MeshMapCount]
        = { positionMap, normalMap, tangentMap, bitangentMap, texelDensityMap, coverageMask };
    const OglUtils::OglTexture texture = kDraws[kind](raster);
    // A change of size keeps the surface already in the slot and only gives it the new texture.
    if (!slot.surface)
        slot.surface = pool.createSurface();
    slot.surface->reformat(texture);
    // The read-back image belonged to the old size.
    slot.image = Image::Surface();
    return slot.surface;
}

const EngineMeshBoundsImage& EngineMeshCache::boundsLevel(
    EngineRenderContext& context, EngineSurfacePool* pool, int level, int32_t log2Width, int32_t log2Height)
{
    EngineMeshUvRaster raster(&context, pool, &buffers_->rasterElements(), log2Width, log2Height);
    // Levels outside the range fall to the nearest end: -1 gives the 16 level and 5 the 64 level.
    if (level <= 0)
        return bounds_.level16(raster);
    if (level == 1)
        return bounds_.level32(raster);
    return bounds_.level64(raster);
}

} // namespace Qvx::PaintEngine
