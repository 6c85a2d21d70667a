/*
 * Expands each picked triangle to the index range of its polygon and merges the ranges in a buffer
 * that is reused from call to call.
 */
#include "paintengine/src/actions/EngineDecalEmitterPolygon.h"

#include "resources/src/MeshBuffers.h"

#include <algorithm>

namespace Qvx::PaintEngine {

EngineDecalEmitterPolygon::EngineDecalEmitterPolygon(
    EngineTextureSetContext* context, EngineDecalRenderer& renderer, const MeshBuffers& polygons)
    : EngineDecalConsumerBase(context)
    , renderer_(&renderer)
    , polygons_(&polygons)
{
}

void EngineDecalEmitterPolygon::consume(const uint32_t* triangles, uint32_t count)
{
    indices_.clear();
    indices_.reserve(std::size_t(count) * 2);
    for (uint32_t i = 0; i < count; ++i) {
        const std::pair<uint32_t, uint32_t> run = polygons_->polygonFaces(triangles[i]);
        for (uint32_t t = run.first; t < run.second; ++t)
            indices_.push_back(t);
    }
    // Two picked triangles of one quad give its run twice, say 4 5 4 5. std::unique removes only
    // neighbouring repeats, so the sort has to come first.
    std::sort(indices_.begin(), indices_.end());
    indices_.erase(std::unique(indices_.begin(), indices_.end()), indices_.end());
    if (!indices_.empty())
        renderer_->appendTriangles(indices_.data(), uint32_t(indices_.size()));
}

} // namespace Qvx::PaintEngine
