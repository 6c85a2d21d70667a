#pragma once

// A decal consumer that widens every picked triangle to the whole source polygon holding it (the runs of the
// imported mesh's polygon starts), merges the polygons of one pick, sorted and without repeats, and draws
// them with one append to the decal renderer. One lives on the stack for one tile draw of a geometry fill.

#include "paintengine/src/tiles/EngineDecalRenderer.h"

#include <boost/container/small_vector.hpp>
#include <cstdint>

namespace Qvx {
class MeshBuffers;
}

namespace Qvx::PaintEngine {

class EngineDecalEmitterPolygon : public EngineDecalConsumerBase
{
public:
    // `polygons`: the mesh whose polygon starts group its triangles, numbered as the renderer's mesh.
    EngineDecalEmitterPolygon(
        EngineTextureSetContext* context, EngineDecalRenderer& renderer, const MeshBuffers& polygons);

    void consume(const uint32_t* triangles, uint32_t count) override;

    // The triangles of the last pick as drawn.
    const boost::container::small_vector<uint32_t, 128>& indices() const { return indices_; }

private:
    EngineDecalRenderer* renderer_;
    const MeshBuffers* polygons_;
    boost::container::small_vector<uint32_t, 128> indices_;
};

} // namespace Qvx::PaintEngine
