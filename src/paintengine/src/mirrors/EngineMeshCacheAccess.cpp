/*
 * Fetches or builds the mesh cache of a texture set and keeps its mesh maps at the texture set's
 * resolution. Requests for the maps go through the cache request first, so the maps come from a
 * cache already stamped with the current document generation, or generation 0 without a document.
 */
#include "paintengine/src/mirrors/EngineMeshCacheAccess.h"

#include "paintengine/src/core/EngineSurface.h"
#include "paintengine/src/mirrors/EngineDocument.h"
#include "paintengine/src/mirrors/EngineFrameContext.h"
#include "paintengine/src/mirrors/EngineMaterial.h"
#include "paintengine/src/mirrors/EngineMeshCacheBase.h"
#include "paintengine/src/mirrors/EngineTextureSetContext.h"

namespace Qvx::PaintEngine {

namespace {

uint64_t meshVersionOf(const EngineMaterial& material)
{
    return material.document() ? material.document()->generation() : 0;
}

} // namespace

EngineMeshCacheBase* acquireMeshCache(EngineTextureSetContext& args)
{
    EngineMaterial& material = args.textureSet();
    const uint64_t version = meshVersionOf(material);
    if (EngineMeshCacheBase* cache = material.meshCache()) {
        // A changed version triggers the cache's meshVersionChanged; the first one it receives is
        // only recorded.
        cache->setMeshVersion(version);
        return cache;
    }
    const EngineFrameContext::BackEndReferences& backEnd = args.frame().backEnd();
    const uint64_t estimate = backEnd.estimateMeshCacheBytes ? backEnd.estimateMeshCacheBytes(args) : 0;
    // The budget is fitted before the cache is built; without an estimator the request is 0 bytes.
    args.frame().fitMeshBudget(estimate);
    EngineMeshCacheBase* cache = material.meshCache(args);
    if (cache)
        cache->setMeshVersion(version);
    return cache;
}

EngineMeshMaps* acquireMeshMaps(EngineTextureSetContext& args)
{
    EngineMeshCacheBase* cache = acquireMeshCache(args);
    if (!cache)
        return nullptr;
    EngineMeshMaps& maps = cache->meshMaps();
    const QSize size = args.textureSet().textureSetSize();
    if (maps.first && maps.first->size() == EngineVec2i { size.width(), size.height() })
        return &maps;
    // renderMeshMaps expects an empty pair, so the old references go first.
    maps = EngineMeshMaps {};
    cache->renderMeshMaps(args, maps);
    return &maps;
}

} // namespace Qvx::PaintEngine
