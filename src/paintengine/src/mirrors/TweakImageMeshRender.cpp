/*
 * Fetches a mesh map from the cache at the job's size and passes it to the base class's
 * conversion; the render key is built from the map and seed alone, so the job's size doesn't
 * change it.
 */
#include "paintengine/src/mirrors/TweakImageMeshRender.h"

#include "paintengine/src/core/EngineTiledSurface.h"
#include "paintengine/src/mirrors/EngineMeshCache.h"

#include <boost/functional/hash.hpp>

namespace Qvx::PaintEngine::EngineProceduralBindingTypes {

TweakImageMeshRender::TweakImageMeshRender(const TweakImageDescription& description, uint32_t map, uint64_t seed)
    : TweakImageBase(description)
    , map(map)
    , seed(seed)
{
}

void TweakImageMeshRender::addToKey(uint32_t* words) const
{
    static_assert(sizeof(std::size_t) == 8, "render keys use the 64-bit hash_combine");
    std::size_t h = map;
    boost::hash_combine(h, seed);
    // For example, a hash of 0x1122334455667788 gives words[0] = 0x55667788 and words[1] =
    // 0x11223344.
    words[0] = uint32_t(uint64_t(h) & 0xFFFFFFFFu);
    words[1] = uint32_t(uint64_t(h) >> 32);
}

void TweakImageMeshRender::updateFromMesh(const TweakImageJob& job, EngineMeshCache& cache)
{
    // Both pointers are dereferenced below; a job lacking either keeps the previous image.
    if (!job.conversion.renderContext || !job.conversion.pool)
        return;
    EngineSurfaceRef surface
        = cache.meshMap(*job.conversion.renderContext, *job.conversion.pool, int(map), job.log2Width, job.log2Height);
    if (!surface)
        return;
    const EngineTiledSurface supplied(surface.get());
    convertSupplied(job, &supplied);
}

} // namespace Qvx::PaintEngine::EngineProceduralBindingTypes
