#pragma once

#include "paintengine/src/core/EngineDeferredObject.h"
#include "paintengine/src/mirrors/EngineMeshMaps.h"

#include <cstdint>

namespace Qvx::PaintEngine {

class EngineTextureSetContext;

// What a texture set and the frame's mesh budget need of a texture set's GPU mesh cache: its bytes, the mesh
// version it was built for and its mesh-map pair. The cache itself (buffers, element tables, triangle-index
// images) implements it.
class EngineMeshCacheBase : public EngineDeferredObject
{
public:
    virtual uint64_t byteSize() const = 0;

    // The scene's mesh version the cache now stands for; a change lets it rebuild what depends on the mesh.
    void setMeshVersion(uint64_t version)
    {
        const bool changed = hasMeshVersion_ && version != meshVersion_;
        meshVersion_ = version;
        hasMeshVersion_ = true;
        if (changed)
            meshVersionChanged();
    }
    uint64_t meshVersion() const { return meshVersion_; }

    EngineMeshMaps& meshMaps() { return meshMaps_; }
    // Fills a new, empty pair for the context's texture-set resolution (both surfaces).
    virtual void renderMeshMaps(const EngineTextureSetContext&, EngineMeshMaps&) { }

protected:
    virtual void meshVersionChanged() { }

private:
    EngineMeshMaps meshMaps_;
    uint64_t meshVersion_ = 0;
    bool hasMeshVersion_ = false;
};

} // namespace Qvx::PaintEngine
